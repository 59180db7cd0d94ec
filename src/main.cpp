// Wendrel: times and prices dial-up sessions from the tray.

#include "core/AppWindows.h"
#include "core/Startup.h"
#include "gui/QtMessageLayer.h"
#include "gui/QtShell.h"
#include "gui/QtSound.h"
#include "gui/UnixSignals.h"
#include "monitor/Application.h"
#include "monitor/MainApp.h"
#include "monitor/ProgramWindows.h"

int main(int argc, char* argv[]) {
    WendrelApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wendrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Wendrel"));
    QApplication::setDesktopFileName(QStringLiteral("wendrel"));
    // The program lives in the tray: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    QtMessageLayer messages;
    setMessageLayer(&messages);
    QtShell shell;
    setShell(&shell);
    QtSoundPlayer sounds;
    setSoundPlayer(&sounds);

    // Close requests and the end of the desktop session reach the hidden
    // main window as they would from the window system.
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::closeRequested, [] {
        if (MainAppForm)
            MainAppForm->CloseWendrelMessage();
        else
            QApplication::quit();
    });
    auto endSession = [] {
        if (MainAppForm)
            MainAppForm->WindowsShutDown();
        else
            QApplication::quit();
    };
    QObject::connect(&unixSignals, &UnixSignals::endSessionRequested, endSession);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, endSession);

    ProgramWindows windows;
    setAppWindows(&windows);
    const int code = RunProgram(QApplication::arguments());
    setAppWindows(nullptr);
    setSoundPlayer(nullptr);
    setShell(nullptr);
    setMessageLayer(nullptr);
    return code;
}
