/*
 * Writes or removes the desktop's autostart entry for the program. entryFile finds the path, and
 * apply writes the entry through QSaveFile, so on disk the file is only ever replaced whole, at
 * commit.
 */
#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Autostart {

QString entryFile() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + "/.config";
    return config + "/autostart/wendrel.desktop";
}

namespace {
// Quotes a path for the Exec key of a desktop entry.
QString quoteExec(const QString& path) {
    // Backslashes are escaped first, so the backslashes added for quote, backtick and dollar are
    // not doubled.
    QString quoted = path;
    quoted.replace('\\', "\\\\").replace('"', "\\\"").replace('`', "\\`").replace('$', "\\$");
    return '"' + quoted + '"';
}
} // namespace

bool apply(const QString& programPath) {
    const QString file = entryFile();
    // An empty path succeeds when the entry is already absent or was removed.
    if (programPath.isEmpty())
        return !QFile::exists(file) || QFile::remove(file);
    // The result of mkpath is not checked; a folder that could not be made makes open fail next.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Wendrel\n"
                                        "Comment=Times and prices your dial-up sessions\n"
                                        "Exec=%1\n"
                                        "Icon=wendrel\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(quoteExec(programPath));
    out.write(text.toUtf8());
    // Until commit the old entry stays in place; false means it was not replaced.
    return out.commit();
}

} // namespace Autostart
