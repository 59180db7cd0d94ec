#pragma once
// The help layer's double: records what was asked for and shows nothing.
// Installed as the help viewer while it lives.

#include "platform/Help.h"

#include <QList>
#include <QStringList>

class RecordingHelp final : public HelpViewer {
public:
    RecordingHelp() { setHelpViewer(this); }
    ~RecordingHelp() override { setHelpViewer(nullptr); }
    RecordingHelp(const RecordingHelp&) = delete;
    RecordingHelp& operator=(const RecordingHelp&) = delete;

    void ShowTopic(const QString& topicId) override { topics << topicId; }
    void ShowContext(int helpContext) override { contexts << helpContext; }
    void ShowIndex() override { ++indexShown; }

    QStringList topics;
    QList<int> contexts;
    int indexShown = 0;
};
