/*
 * Starts a second copy of the running test executable, directly or under xvfb-run, and judges that
 * copy by its merged output. runThisTestAsChild marks the copy with an environment variable set to
 * 1 and, when a private server is asked for, first clears the caller's display variables.
 * missingXvfbRun is checked before asking for a server. programWarnings picks lines with one
 * prefix out of a child's standard error.
 */
#include "ChildRun.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

QStringList programWarnings(const QByteArray& standardError) {
    std::fwrite(standardError.constData(), 1, size_t(standardError.size()), stderr);
    QStringList warnings;
    // A trailing newline leaves an empty last piece, which fails the prefix test and is dropped.
    for (const QString& line : QString::fromLocal8Bit(standardError).split('\n'))
        if (line.startsWith(QLatin1String("wendrel.")))
            warnings << line;
    return warnings;
}

QString missingXvfbRun() {
    for (const char* tool : {"xvfb-run", "Xvfb", "xauth"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QStringLiteral("needs xvfb-run, Xvfb and xauth (packages xvfb, xauth)");
    return QString();
}

ChildResult runThisTestAsChild(const char* childVariable, QProcessEnvironment env,
                               const QString& xvfbServerArguments, int timeoutMs) {
    env.insert(QLatin1String(childVariable), QStringLiteral("1"));
    QProcess child;
    if (!xvfbServerArguments.isEmpty()) {
        // Its own server: nothing of the caller's display may leak in.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (xvfbServerArguments.isEmpty())
        child.start(QCoreApplication::applicationFilePath(), {});
    else
        child.start(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")),
                    {QStringLiteral("-a"), QStringLiteral("-s"), xvfbServerArguments,
                     QCoreApplication::applicationFilePath()});
    ChildResult result;
    if (!child.waitForStarted()) {
        result.output = QStringLiteral("the child did not start: ") + child.errorString();
        return result;
    }
    const bool finished = child.waitForFinished(timeoutMs);
    result.output = QString::fromLocal8Bit(child.readAll());
    if (!finished) {
        child.kill();
        // Waits for the killed child to end before child goes out of scope.
        child.waitForFinished();
        result.output += QStringLiteral("\n(timed out)");
    }
    qInfo("%s", qPrintable(result.output));
    // Example: exit code 0 with "Totals: 3 passed, 1 failed" still fails on the text check, since
    // " 0 failed" is absent.
    result.passed = finished && child.exitStatus() == QProcess::NormalExit &&
                    child.exitCode() == 0 && result.output.contains(QLatin1String(" 0 failed"));
    return result;
}
