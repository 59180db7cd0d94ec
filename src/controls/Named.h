#pragma once
// The windows build their components in code; each keeps its component's
// name as its object name, so tests and the restrictions find it by name.

#include <QLatin1String>

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}
