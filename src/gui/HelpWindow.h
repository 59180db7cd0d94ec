#pragma once
// The help on the desktop: the program's own HTML pages, one per topic,
// shown in a help window, and F1 asking for the help context of the widget
// that has the focus.

#include "platform/Help.h"

#include <QPointer>
#include <QTextBrowser>
#include <QWidget>

class QPushButton;

// Shows the pages below qrc:/help; index.html gets the list of every topic.
class HelpBrowser final : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // The page of a topic, optionally followed by "#" and an anchor; the
    // index when there is no such page.
    void ShowPage(const QString& topic);
    void ShowIndexPage();
    // The window belongs to the owner (null: to nobody) while the owner is
    // shown, and stays open when the owner goes.
    void SetOwner(QWidget* owner);

    HelpBrowser* Browser = nullptr;
    QPushButton* IndexButton = nullptr;
    QPushButton* BackButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Every topic with a page, as (topic, title), ordered by title.
QList<std::pair<QString, QString>> HelpTopicPages();

// One help window for the run, created on first use. While a modal dialog
// is open the window belongs to that dialog, so the dialog does not block it.
class QtHelpViewer final : public HelpViewer {
public:
    QtHelpViewer() = default;
    ~QtHelpViewer() override;
    QtHelpViewer(const QtHelpViewer&) = delete;
    QtHelpViewer& operator=(const QtHelpViewer&) = delete;

    void ShowTopic(const QString& topicId) override;
    void ShowContext(int helpContext) override;
    void ShowIndex() override;

    // The window, once it has been shown.
    HelpWindow* Window() const { return m_window; }

private:
    HelpWindow* shownWindow();

    QPointer<HelpWindow> m_window;
};

// Installed on the application: F1 opens the help context of the focused
// widget or of its nearest ancestor with one (the dynamic property
// "helpContext"), and the index where none has one.
class HelpKeyFilter final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
