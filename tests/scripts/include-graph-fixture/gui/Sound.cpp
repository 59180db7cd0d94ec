// Sideways: core and gui are peers.
#include "core/Tariff.h"
