#pragma once
// The program's help: topic pages named by their identifiers ("IDH_users"),
// the numbered help contexts of the windows, and the index of every topic.
// The windows ask through the free functions below; the desktop installs a
// viewer that shows the pages.

#include <QString>

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // The topic's page; the index when there is no such page (or no topic).
    virtual void ShowTopic(const QString& topicId) = 0;
    // The page of a help context (see HelpContextTopic); the index when the
    // context has none.
    virtual void ShowContext(int helpContext) = 0;
    // The index page, which lists every topic.
    virtual void ShowIndex() = 0;
};

// The viewer in use. Until one is set, asking for help shows nothing.
HelpViewer& Help();
void setHelpViewer(HelpViewer* viewer);

void ShowHelpTopic(const QString& topicId);
void ShowHelpContext(int helpContext);
void ShowHelpIndex();

// The topic a help context opens, with a "#" and an anchor when the context
// names a part of a page ("IDH_account_window#toolbar"); empty when the
// context names no topic.
QString HelpContextTopic(int helpContext);
