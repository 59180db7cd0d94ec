#pragma once
#include "platform/Clock.h"
#include <platform/Clock.h>
