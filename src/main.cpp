// Wendrel: times and prices dial-up sessions from the tray.

#include "core/AppWindows.h"
#include "core/Startup.h"
#include "gui/QtMessageLayer.h"
#include "monitor/ProgramWindows.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wendrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Wendrel"));
    QApplication::setDesktopFileName(QStringLiteral("wendrel"));
    // The program lives in the tray: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    QtMessageLayer messages;
    setMessageLayer(&messages);
    ProgramWindows windows;
    setAppWindows(&windows);
    const int code = RunProgram(QApplication::arguments());
    setAppWindows(nullptr);
    setMessageLayer(nullptr);
    return code;
}
