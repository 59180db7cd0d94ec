/*
 * Resolves program names and spawns them detached through QProcess, and opens documents with
 * xdg-open. It also holds the process-wide Shell that TheShell returns: setShell puts another
 * layer in its place, and a null pointer brings back the built-in ProcessShell.
 */
#include "Shell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QString ProcessShell::findProgram(const QString& program) {
    if (program.contains('/')) {
        QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    const QString beside = QCoreApplication::applicationDirPath() + '/' + program;
    QFileInfo info(beside);
    // A program beside our binary counts only while a QCoreApplication exists, since
    // applicationDirPath needs one. Without it, or without such a file, the PATH search decides.
    if (QCoreApplication::instance() && info.isFile() && info.isExecutable())
        return info.absoluteFilePath();
    return QStandardPaths::findExecutable(program);
}

bool ProcessShell::startProgram(const QString& program, const QStringList& arguments,
                                const QString& workingDirectory) {
    const QString path = findProgram(program);
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, arguments, workingDirectory);
}

bool ProcessShell::openDocument(const QString& fileOrUrl) {
    return QProcess::startDetached(QStringLiteral("xdg-open"), {fileOrUrl});
}

namespace {
ProcessShell processShell;
Shell* current = &processShell;
} // namespace

Shell& TheShell() {
    return *current;
}

void setShell(Shell* shell) {
    current = shell ? shell : &processShell;
}
