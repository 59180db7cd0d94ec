/*
 * Shows the program's HTML help pages, built into the Qt resources under :/help, in one top-level
 * window that follows the active modal dialog. HelpTopicPages lists each page by its title.
 * HelpBrowser builds the index page on the fly by putting that list into index.html. QtHelpViewer
 * creates the window, gives it an owner and shows the requested page. HelpKeyFilter turns a plain
 * F1 into a context or index request.
 */
#include "HelpWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

// The pages live in a static library: register them before use.
static void initHelpResources() {
    // Called both when listing pages and in each browser's constructor, so either one can come
    // first.
    Q_INIT_RESOURCE(help);
}

namespace {

const QString PageFolder = QStringLiteral(":/help");
const QString IndexFile = QStringLiteral("index.html");
// Where index.html takes the list of topics.
const QString TopicsMark = QStringLiteral("<!-- topics -->");

QUrl pageUrl(const QString& file) {
    return QUrl(QStringLiteral("qrc:/help/") + file);
}

QString readPage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString pageTitle(const QString& html) {
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    // The match is lazy and spans lines, so "<TITLE>\n  Time  zones\n</TITLE>" gives "Time zones";
    // with no title it gives an empty string.
    return title.match(html).captured(1).simplified();
}

// A topic names a page of its own: letters, digits and underscores only.
bool hasPage(const QString& topic) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+$"));
    // The pattern keeps out dots, slashes and "#", so a name such as "../x" falls back to the
    // index. "index" is refused because that page is built by indexPage.
    return name.match(topic).hasMatch() && topic != QStringLiteral("index") &&
           QFile::exists(PageFolder + '/' + topic + QStringLiteral(".html"));
}

QString indexPage() {
    QString list = QStringLiteral("<ul>\n");
    for (const auto& [topic, title] : HelpTopicPages())
        list += QStringLiteral("<li><a href=\"%1.html\">%2</a></li>\n")
                    .arg(topic, title.toHtmlEscaped());
    list += QStringLiteral("</ul>");
    // If index.html lacks the mark, the page is returned unchanged, with no list.
    return readPage(PageFolder + '/' + IndexFile).replace(TopicsMark, list);
}

} // namespace

QList<std::pair<QString, QString>> HelpTopicPages() {
    initHelpResources();
    QList<std::pair<QString, QString>> pages;
    const QStringList files =
        QDir(PageFolder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (file == IndexFile)
            continue;
        QString title = pageTitle(readPage(PageFolder + '/' + file));
        // Removes ".html", so "alarms.html" becomes the topic "alarms".
        const QString topic = file.chopped(5);
        pages.append({topic, title.isEmpty() ? topic : title});
    }
    std::stable_sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) {
        return a.second.compare(b.second, Qt::CaseInsensitive) < 0;
    });
    return pages;
}

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    initHelpResources();
    setOpenLinks(true);
    setOpenExternalLinks(true);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    // Only the index page is built here; every other page and image loads from the resources as
    // usual.
    if (type == QTextDocument::HtmlResource && name.scheme() == QStringLiteral("qrc") &&
        name.path() == QStringLiteral("/help/") + IndexFile)
        return indexPage();
    return QTextBrowser::loadResource(type, name);
}

// Qt::Window keeps it a separate window even when it has a parent.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    Browser = new HelpBrowser(this);
    Browser->setObjectName(QStringLiteral("HelpBrowser"));
    IndexButton = new QPushButton(QStringLiteral("&Index"), this);
    IndexButton->setObjectName(QStringLiteral("IndexButton"));
    BackButton = new QPushButton(QStringLiteral("&Back"), this);
    BackButton->setObjectName(QStringLiteral("BackButton"));
    // Enabled later through backwardAvailable, once the history has a page to return to.
    BackButton->setEnabled(false);
    connect(IndexButton, &QPushButton::clicked, this, &HelpWindow::ShowIndexPage);
    connect(BackButton, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QPushButton::setEnabled);
    connect(Browser, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(Browser->documentTitle()); });
    // Escape closes the help, wherever the focus is in it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(IndexButton);
    buttons->addWidget(BackButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Browser, 1);
    resize(540, 560);
}

void HelpWindow::ShowPage(const QString& topic) {
    // "alarms#repeat" splits into the page "alarms" and the anchor "repeat"; "alarms" alone leaves
    // the anchor empty.
    const QString page = topic.section('#', 0, 0);
    const QString anchor = topic.section('#', 1);
    if (!hasPage(page)) {
        ShowIndexPage();
        return;
    }
    QUrl url = pageUrl(page + QStringLiteral(".html"));
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    Browser->setSource(url);
}

void HelpWindow::ShowIndexPage() {
    const QUrl index = pageUrl(IndexFile);
    // Loading the index again runs loadResource again, so the topic list is rebuilt.
    if (Browser->source() == index)
        Browser->reload();
    else
        Browser->setSource(index);
}

void HelpWindow::SetOwner(QWidget* owner) {
    // Returns early when the owner is unchanged, so the filter is not installed twice.
    if (owner == parentWidget())
        return;
    if (QWidget* old = parentWidget())
        old->removeEventFilter(this);
    const bool shown = isVisible();
    // Passing windowFlags() keeps the Qt::Window flag. Qt hides a widget whose parent changes,
    // which is why visibility is restored below.
    setParent(owner, windowFlags());
    if (owner)
        owner->installEventFilter(this);
    if (shown)
        show();
}

// When the owning dialog closes, the next modal dialog (or nobody) takes the
// window over, so the help stays open.
bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == parentWidget()) {
        QWidget* next = QApplication::activeModalWidget();
        // If the hiding dialog still counts as the active modal widget, the window gets no owner
        // instead of going back to that dialog.
        SetOwner(next == watched ? nullptr : next);
    }
    // Returning false lets the owner handle its own events as usual.
    return false;
}

QtHelpViewer::~QtHelpViewer() {
    // A null QPointer makes this a no-op when no window was ever made.
    delete m_window.data();
}

HelpWindow* QtHelpViewer::shownWindow() {
    // A modal dialog blocks every window but its own.
    if (!m_window) {
        m_window = new HelpWindow;
        // Centred on the primary screen only when first created; later showings keep wherever the
        // user moved it.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    }
    // A null result makes the window ownerless, so it stays a top-level window.
    m_window->SetOwner(QApplication::activeModalWidget());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

void QtHelpViewer::ShowTopic(const QString& topicId) {
    shownWindow()->ShowPage(topicId);
}

void QtHelpViewer::ShowContext(int helpContext) {
    shownWindow()->ShowPage(HelpContextTopic(helpContext));
}

void QtHelpViewer::ShowIndex() {
    shownWindow()->ShowIndexPage();
}

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on widgets are checked; every other event passes through.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // A held-down F1 opens help once, and F1 with a modifier is left alone.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // F1 inside the help window is passed on and does not reopen it.
    if (qobject_cast<HelpWindow*>(widget->window()))
        return false;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        bool isNumber = false;
        // With no property, or a property that is not a number, isNumber stays false, so the loop
        // moves up to the parent. For example, a button inside a dialog whose helpContext is 12
        // shows context 12.
        const int context = w->property("helpContext").toInt(&isNumber);
        if (isNumber && context > 0) {
            ShowHelpContext(context);
            return true;
        }
    }
    // The key is consumed here too, so F1 always opens the help outside the help window.
    ShowHelpIndex();
    return true;
}
