#include "Extended.h"

#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

const char* CurrentUnitName = "Unknown";
const char* CurrentProcedureName = "Unknown";

int CharPosition(QChar Ch, const QString& S, bool FromEnd) {
    const qsizetype at = FromEnd ? S.lastIndexOf(Ch) : S.indexOf(Ch);
    return static_cast<int>(at) + 1;
}

QString LeftString(const QString& S, int N) {
    return N <= 0 ? QString() : S.left(N);
}

int DayOfWeekMondayFirst(const QDate& Date) {
    return Date.dayOfWeek();
}

// Negative minutes carry one sign in front ("-01:15"), not one per part.
QString DecodeHoursMinutesString(int Minutes) {
    const qint64 all = Minutes;
    const qint64 magnitude = all < 0 ? -all : all;
    return QStringLiteral("%1%2:%3")
        .arg(all < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

namespace {
// "scheme://..." or "mailto:...": what the desktop opens as a link.
bool isLink(const QString& Text) {
    const QUrl url(Text, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1 &&
           (Text.contains(QLatin1String("://")) || url.scheme() == QLatin1String("mailto"));
}
} // namespace

// Texts are passed whole, however long. ShowCmd has no meaning for a program
// spawned directly and is ignored.
void ShellExecuteOpen(const QString& FileName, const QString& Parameters, const QString& Directory,
                      int ShowCmd) {
    Q_UNUSED(ShowCmd);
    if (FileName.isEmpty())
        return;
    if (TheShell().startProgram(FileName, QProcess::splitCommand(Parameters), Directory))
        return;
    // What is no program is opened as a document when it exists (a file, a
    // link); a program that can't be found fails silently, and is never
    // handed to the document opener by its bare name.
    const QFileInfo file(QDir(Directory), FileName);
    if (isLink(FileName))
        TheShell().openDocument(FileName);
    else if (file.exists())
        TheShell().openDocument(file.absoluteFilePath());
}

QString InternalErrorText(const QString& senderClassName, const QString& errorMessage) {
    const QString className =
        senderClassName.isEmpty() ? QStringLiteral("Unknown") : senderClassName;
    return QStringLiteral("An internal error has occured in Wendrel.\r\rProcedure : ") +
           QString::fromUtf8(CurrentProcedureName) + QStringLiteral("\rUnit : ") +
           QString::fromUtf8(CurrentUnitName) + QStringLiteral("\rClass Name : ") + className +
           QStringLiteral("\r\rError : ") + errorMessage +
           QStringLiteral("\r\rPlease make a note of the above information and report it to "
                          "Ostrafel.\r\rsupport@wendrel.example");
}
