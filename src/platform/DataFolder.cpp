#include "DataFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

namespace DataFolder {

QString path() {
    QString dir = qEnvironmentVariable("WENDREL_HOME");
    if (dir.isEmpty()) {
        QString data = qEnvironmentVariable("XDG_DATA_HOME");
        if (data.isEmpty())
            data = QDir::homePath() + "/.local/share";
        dir = data + "/Wendrel";
    }
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

QString databaseFile() {
    return path() + "/wendrel.db";
}

void seed() {
    const QString target = path();
    QDirIterator it(QStringLiteral(":/seed"), QDir::Files);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString dest = target + '/' + it.fileName();
        if (!QFile::exists(dest) && QFile::copy(source, dest))
            QFile::setPermissions(dest, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther);
    }
}

} // namespace DataFolder
