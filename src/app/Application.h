#pragma once
// The application object: an error that no handler caught is shown in the
// internal-error box instead of ending the program.

#include "gui/HelpWindow.h"
#include "gui/QtMessageLayer.h"
#include "gui/QtShell.h"
#include "gui/QtSound.h"
#include "gui/UnixSignals.h"

#include <QApplication>

class WendrelApplication : public QApplication {
    Q_OBJECT
public:
    WendrelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The desktop-bound layers of a running Wendrel, installed while this lives:
// the application's names, the message layer (the given one, else message
// boxes), the shell, sounds, the help window with F1, and the signals and session-manager requests
// that end the program.
class ProgramLayers {
public:
    explicit ProgramLayers(WendrelApplication& app, MessageLayer* messages = nullptr);
    ~ProgramLayers();
    ProgramLayers(const ProgramLayers&) = delete;
    ProgramLayers& operator=(const ProgramLayers&) = delete;

private:
    QtMessageLayer m_messageBoxes;
    QtShell m_shell;
    QtSoundPlayer m_sounds;
    UnixSignals m_signals;
    QtHelpViewer m_help;
    HelpKeyFilter m_helpKeys;
};
