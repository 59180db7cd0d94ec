#pragma once
// A private desktop for tests that need what only a real one shows (menus,
// stacking, focus, the tray): an X server of its own (Xvfb), a window manager
// (openbox) and, when asked, a tray host (trayer). All of it ends with the
// object, and with this process should it die first.
//
//     if (const QString missing = Desktop::missingTools(Desktop::WithTray); !missing.isEmpty())
//         QSKIP(qPrintable(missing));
//     Desktop desktop(Desktop::WithTray);
//     QVERIFY2(desktop.started(), qPrintable(desktop.error()));
//     process.setProcessEnvironment(desktop.environment());

#include "ChildRun.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Desktop {
public:
    enum Parts { WindowManagerOnly, WithTray };

    explicit Desktop(Parts parts);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // What is missing to build such a desktop (with the packages to install),
    // for QSKIP; empty when nothing is. xdotool and xprop are counted too:
    // the tests drive and read the desktop with them.
    static QString missingTools(Parts parts);

    bool started() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // ":N"
    QString display() const { return m_display; }
    // Base with DISPLAY set to this desktop and Qt told to use it.
    QProcessEnvironment
    environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // Runs a tool (xdotool, xprop, ...) on this desktop and returns its
    // output, trimmed; ok tells whether it ended with status 0.
    QString run(const QString& tool, const QStringList& arguments, bool* ok = nullptr) const;
    // Window ids that `xdotool search` finds (none on failure).
    QStringList search(const QStringList& arguments) const;

private:
    bool startXvfb();
    bool startDetached(const QString& tool, const QStringList& arguments);
    bool waitFor(const std::function<bool()>& ready, int timeoutMs) const;

    QString m_display;
    QString m_error;
    std::vector<std::unique_ptr<QProcess>> m_processes; // in the order started
};

// In a test function: runs this test's child cases (told apart by
// ChildVariable) on a desktop of its own with a window manager, and fails
// unless all Cases of them passed; skips when the desktop's tools are
// missing.
#define RUN_CHILD_ON_DESKTOP(childVariable, cases)                                                 \
    do {                                                                                           \
        if (const QString missing_ = Desktop::missingTools(Desktop::WindowManagerOnly);            \
            !missing_.isEmpty())                                                                   \
            QSKIP(qPrintable(missing_));                                                           \
        Desktop desktop_(Desktop::WindowManagerOnly);                                              \
        QVERIFY2(desktop_.started(), qPrintable(desktop_.error()));                                \
        const ChildResult run_ = runThisTestAsChild(childVariable, desktop_.environment());        \
        QVERIFY2(run_.passed, qPrintable(run_.output));                                            \
        QVERIFY2(run_.output.contains(QStringLiteral("Totals: %1 passed, 0 failed").arg(cases)),   \
                 qPrintable(run_.output));                                                         \
    } while (false)
