/*
 * Keeps the export temporary files and folder setting, and removes the listed files when the
 * application object is destroyed.
 */
#include "controls/ExportCleanup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QStringList& TempFileList() {
    static QStringList list;
    return list;
}

QString& TempDirectory() {
    static QString folder;
    return folder;
}

bool IsBlank(const QString& s) {
    return s.trimmed().isEmpty();
}

QString TempFileName(const QString& fileName) {
    QString folder = TempDirectory();
    if (IsBlank(folder))
        folder = QDir::tempPath(); // $TMPDIR, else /tmp
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + fileName;
}

void ExportCleanup() {
    QStringList& list = TempFileList();
    // takeFirst empties the list as it goes, so a second call removes nothing more.
    while (!list.isEmpty())
        QFile::remove(list.takeFirst());
}

namespace {
void RegisterExportCleanup() {
    qAddPostRoutine(ExportCleanup);
}
} // namespace
// Registers the post routine as soon as the application object is constructed.
Q_COREAPP_STARTUP_FUNCTION(RegisterExportCleanup)
