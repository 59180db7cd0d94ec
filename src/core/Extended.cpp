#include "Extended.h"

const char* CurrentUnitName = "Unknown";
const char* CurrentProcedureName = "Unknown";
