#include "StoreFiles.h"

#include "DataFolder.h"
#include "MessageLayer.h"

#include <QFile>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace StoreFiles {

namespace {

// Beside DatabaseFile: itself, the journal files SQLite makes and the
// single-instance lock with the registry tool's beside it.
QList<QByteArray> ownNames(const QByteArray& DatabaseFile) {
    const qsizetype slash = DatabaseFile.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : DatabaseFile.left(slash + 1);
    return {DatabaseFile, DatabaseFile + "-wal", DatabaseFile + "-shm", folder + "wendrel.lock",
            folder + "wendrel-regedit.lock"};
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder part and the last name of Path ("." for a bare name).
QByteArray folderOf(const QByteArray& Path) {
    const qsizetype slash = Path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : Path.left(slash);
}

QByteArray nameOf(const QByteArray& Path) {
    return Path.mid(Path.lastIndexOf('/') + 1);
}

// The name Path finally stands for: symbolic links followed as far as they
// lead, also to a name that does not exist (yet).
QByteArray finalName(QByteArray Path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(Path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return Path;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(Path.constData(), target, sizeof target);
        if (n <= 0 || n >= ssize_t(sizeof target))
            return Path;
        QByteArray next(target, n);
        if (!next.startsWith('/'))
            next = folderOf(Path) + '/' + next;
        Path = next;
    }
    return Path;
}

} // namespace

bool isStoreFile(const QString& FileName, const QString& DatabaseFile) {
    if (FileName.isEmpty() || DatabaseFile.isEmpty())
        return false;
    const QByteArray chosen = QFile::encodeName(FileName);
    const QList<QByteArray> own = ownNames(QFile::encodeName(DatabaseFile));

    // An existing file: the same one, whatever its name or links.
    struct stat target {};
    if (::stat(chosen.constData(), &target) == 0) {
        for (const QByteArray& name : own) {
            struct stat st {};
            if (::stat(name.constData(), &st) == 0 && sameFile(st, target))
                return true;
        }
    }
    // A name that would become one of them: the same folder (by identity)
    // and the same name.
    const QByteArray final = finalName(chosen);
    const QByteArray name = nameOf(final);
    struct stat folder {};
    if (name.isEmpty() || ::stat(folderOf(final).constData(), &folder) != 0)
        return false;
    for (const QByteArray& ownName : own) {
        if (nameOf(ownName) != name)
            continue;
        struct stat ownFolder {};
        if (::stat(folderOf(ownName).constData(), &ownFolder) == 0 && sameFile(ownFolder, folder))
            return true;
    }
    return false;
}

bool isStoreFile(const QString& FileName) {
    return isStoreFile(FileName, DataFolder::databaseFile());
}

QString refusalText(const QString& FileName) {
    return QStringLiteral("%1 is one of Wendrel's own database files and cannot be used.")
        .arg(FileName);
}

bool refuseStoreFile(const QString& FileName) {
    if (!isStoreFile(FileName))
        return false;
    MessageDlg(refusalText(FileName), MsgDlgType::Warning, mbOK);
    return true;
}

} // namespace StoreFiles
