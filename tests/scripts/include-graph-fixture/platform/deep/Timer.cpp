// Up, written with angle brackets, in a sub-folder: the include the graph must refuse.
#include "../Clock.h"
#include <QString>
#include <core/Tariff.h>
