#pragma once
// The start-at-log-on entry: the desktop's autostart file
// $XDG_CONFIG_HOME/autostart/wendrel.desktop (~/.config when unset), present
// while the stored "Run" value holds a path and removed when it is empty.

#include <QString>

namespace Autostart {
QString entryFile();
// Writes the entry for the program path, or removes it for an empty path.
// False when the file could not be written or removed.
bool apply(const QString& programPath);
} // namespace Autostart
