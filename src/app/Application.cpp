#include "Application.h"

#include "monitor/MainApp.h"

#include <exception>
#include <unistd.h>

WendrelApplication::WendrelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool WendrelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        GlobalErrorHandler(receiver ? QString::fromLatin1(receiver->metaObject()->className())
                                    : QString(),
                           QString::fromLocal8Bit(e.what()));
    } catch (...) {
        GlobalErrorHandler(receiver ? QString::fromLatin1(receiver->metaObject()->className())
                                    : QString(),
                           QStringLiteral("Unknown error"));
    }
    return false;
}

namespace {
// Before the main window exists nothing has started that needs tidying up:
// an end asked for then ends at once, as an end at start-up leaves no trace.
void endBeforeWindows() {
    ::_exit(0);
}
} // namespace

ProgramLayers::ProgramLayers(WendrelApplication& app, MessageLayer* messages) {
    // The name is the program's title for the desktop (the tray host, a box
    // without a title of its own) and applicationDisplayName() falls back to
    // it. A display name is not set: Qt would append it to every window's
    // title, and captions read exactly as they are written.
    QApplication::setApplicationName(QStringLiteral("Wendrel"));
    QApplication::setDesktopFileName(QStringLiteral("wendrel"));
    // The program lives in the tray: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    setMessageLayer(messages ? messages : &m_messageBoxes);
    setShell(&m_shell);
    setSoundPlayer(&m_sounds);
    setHelpViewer(&m_help);
    app.installEventFilter(&m_helpKeys);

    // Close requests and the end of the desktop session reach the hidden
    // main window as they would from the window system.
    QObject::connect(&m_signals, &UnixSignals::closeRequested, [] {
        if (MainAppForm)
            MainAppForm->CloseWendrelMessage();
        else
            endBeforeWindows();
    });
    auto endSession = [] {
        if (MainAppForm)
            MainAppForm->WindowsShutDown();
        else
            endBeforeWindows();
    };
    QObject::connect(&m_signals, &UnixSignals::endSessionRequested, endSession);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, endSession);
}

ProgramLayers::~ProgramLayers() {
    setHelpViewer(nullptr);
    setSoundPlayer(nullptr);
    setShell(nullptr);
    setMessageLayer(nullptr);
}
