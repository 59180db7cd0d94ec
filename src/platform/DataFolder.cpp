#include "DataFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace DataFolder {

namespace {

// The folder holds every user's password: made for its owner alone, and
// narrowed when found wider. A shared folder (sticky, as /tmp) or one of
// another owner is left as it is.
void makePrivate(const QString& dir) {
    const QByteArray name = QFile::encodeName(dir);
    if (::mkdir(name.constData(), 0700) == 0) {
        ::chmod(name.constData(), 0700); // whatever the umask took away or not
        return;
    }
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & S_ISVTX))
        return;
    if (st.st_mode & 077)
        ::chmod(name.constData(), st.st_mode & 07700);
}

} // namespace

QString path() {
    QString dir = qEnvironmentVariable("WENDREL_HOME");
    if (dir.isEmpty()) {
        QString data = qEnvironmentVariable("XDG_DATA_HOME");
        if (data.isEmpty())
            data = QDir::homePath() + "/.local/share";
        dir = data + "/Wendrel";
    }
    dir = QDir(dir).absolutePath();
    QDir().mkpath(QFileInfo(dir).absolutePath());
    makePrivate(dir);
    return dir;
}

void settleInEnvironment() {
    for (const char* name : {"WENDREL_HOME", "XDG_DATA_HOME"}) {
        const QString dir = qEnvironmentVariable(name);
        if (dir.isEmpty())
            continue;
        if (QDir::isRelativePath(dir))
            qputenv(name, QFile::encodeName(QDir(dir).absolutePath()));
        return; // the first one set is the one path() uses
    }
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
