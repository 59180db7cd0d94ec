#include "controls/ExportFile.h"

#include "platform/MessageLayer.h"
#include "platform/StoreFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file the name stands for: a link's final target, so that the link
// stays and what it points at is replaced.
QString resolved(const QString& FileName) {
    const QFileInfo info(FileName);
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    return FileName;
}

} // namespace

QString ExportTargetProblem(const QString& FileName) {
    // Put in place by a rename, an export named after the database would
    // replace it while the store writes on into the deleted file.
    if (StoreFiles::isStoreFile(FileName))
        return StoreFiles::refusalText(FileName);
    struct stat st {};
    if (::stat(QFile::encodeName(resolved(FileName)).constData(), &st) != 0)
        return {}; // not there yet: made new
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("A folder of that name is in the way.");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("Not a regular file");
    return {};
}

bool WriteExportFile(const QString& FileName, const QByteArray& Bytes, QString* Reason) {
    auto fail = [Reason](const QString& reason) {
        if (Reason)
            *Reason = reason;
        return false;
    };
    if (const QString problem = ExportTargetProblem(FileName); !problem.isEmpty())
        return fail(problem);
    const QByteArray target = QFile::encodeName(resolved(FileName));
    // A file the user may not change stays unchanged, though its folder
    // would let it be replaced.
    if (::access(target.constData(), F_OK) == 0 && ::access(target.constData(), W_OK) != 0)
        return fail(systemReason(errno));

    // Made new beside the target (the same file system, so the rename is
    // one step), 0600 whatever the umask.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(systemReason(errno));
    const char* at = Bytes.constData();
    qsizetype left = Bytes.size();
    int error = 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write the disk cuts short reports no error of its own: the
            // next one does, or this stands in for it.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        at += n;
        left -= n;
    }
    // Some file systems find the disk full only when the data goes to it.
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        return fail(systemReason(error));
    }
    return true;
}

QString WithDefaultExtension(const QString& FileName, const QString& Ext) {
    if (!QFileInfo(FileName).suffix().isEmpty())
        return FileName;
    const QString named = FileName + '.' + Ext;
    if (QFileInfo(named).isFile() &&
        MessageDlg(QFileInfo(named).fileName() +
                       QStringLiteral(" already exists.\rDo you want to replace it?"),
                   MsgDlgType::Warning, mbYes | mbNo) != mbYes)
        return {};
    return named;
}
