#pragma once
// The shell layer's double: records every program started and document
// opened, and is installed while it lives.

#include "platform/Shell.h"

#include <QList>
#include <QStringList>

class RecordingShell final : public Shell {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString directory;
    };

    RecordingShell() { setShell(this); }
    ~RecordingShell() override { setShell(nullptr); }
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory) override {
        // As the real layer does: a program it cannot find is not started.
        if (onlyFoundPrograms && ProcessShell::findProgram(program).isEmpty())
            return false;
        starts.append({program, arguments, workingDirectory});
        return true;
    }
    bool openDocument(const QString& fileOrUrl) override {
        documents.append(fileOrUrl);
        return true;
    }

    // Each start as "program argument ...".
    QStringList startLines() const {
        QStringList lines;
        for (const Start& start : starts)
            lines << (QStringList{start.program} + start.arguments).join(' ');
        return lines;
    }

    // False: every program counts as started, found or not.
    bool onlyFoundPrograms = false;
    QList<Start> starts;
    QStringList documents;
};
