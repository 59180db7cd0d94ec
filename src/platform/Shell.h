#pragma once
// Starting programs and opening documents, in place of the desktop shell.
// Programs are spawned directly, never through a shell, and never waited for.

#include <QString>
#include <QStringList>

class Shell {
public:
    virtual ~Shell() = default;
    // Starts a program detached. A bare name is looked up beside our own
    // binary first, then on PATH. False when it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory) = 0;
    // Opens a document or link with the desktop's handler.
    virtual bool openDocument(const QString& fileOrUrl) = 0;
};

// Spawns with QProcess::startDetached; documents through xdg-open. The GUI
// registers a layer that opens documents with QDesktopServices.
class ProcessShell : public Shell {
public:
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory) override;
    bool openDocument(const QString& fileOrUrl) override;
    // Resolves a program name as startProgram does; empty when not found.
    static QString findProgram(const QString& program);
};

Shell& TheShell();
void setShell(Shell* shell);
