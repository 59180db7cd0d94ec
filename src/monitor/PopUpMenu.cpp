#include "PopUpMenu.h"

#include "controls/AppIcon.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPixmap>

#include <algorithm>

TPopupMenuForm* PopupMenuForm = nullptr;

// The picture lives in the windows' static library: register it before use.
static void initBannerResources() {
    Q_INIT_RESOURCE(gui);
}

namespace {
const QSize PictureSize(23, 176);

// Drawn beforehand: rendering SVG here would load Qt Svg for the whole run.
QPixmap bannerPicture() {
    return ResourcePng(QStringLiteral(":/banner/traybanner.png"));
}
} // namespace

TPopupMenuForm::TPopupMenuForm(QWidget* parent) : QWidget(parent, ownWindowFlags()) {
    initBannerResources();
    setObjectName(QStringLiteral("PopupMenuForm"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(1, 1, BannerWidth, BannerHeight - 1);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(QRect(QPoint(1, 2), PictureSize));
    Image1->setPixmap(bannerPicture());

    resize(BannerWidth, BannerHeight);
    PopupMenuForm = this;
}

// Nothing is undone in the menu here: a banner still inside a menu is being
// deleted by that menu, which is going too.
TPopupMenuForm::~TPopupMenuForm() {
    if (PopupMenuForm == this)
        PopupMenuForm = nullptr;
}

Qt::WindowFlags TPopupMenuForm::ownWindowFlags() {
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

void TPopupMenuForm::ShowBeside(QMenu* menu) {
    CloseBanner();
    if (!menu)
        return;
    m_menu = menu;
    m_menuMargins = menu->contentsMargins();
    menu->setContentsMargins(m_menuMargins + QMargins(BannerWidth, 0, 0, 0));
    // The menu keeps its item positions until told that something changed
    // which moves them.
    QEvent relayout(QEvent::FontChange);
    QCoreApplication::sendEvent(menu, &relayout);
    menu->installEventFilter(this);
    setParent(menu);
    setGeometry(0, 0, BannerWidth, menu->isVisible() ? menu->height() : BannerHeight);
    show();
}

QMenu* TPopupMenuForm::Menu() const {
    return m_menu;
}

void TPopupMenuForm::CloseBanner() {
    if (!m_menu)
        return;
    QMenu* menu = m_menu;
    m_menu = nullptr;
    menu->removeEventFilter(this);
    menu->setContentsMargins(m_menuMargins);
    QEvent relayout(QEvent::FontChange);
    QCoreApplication::sendEvent(menu, &relayout);
    hide();
    setParent(nullptr, ownWindowFlags());
    resize(BannerWidth, BannerHeight);
}

bool TPopupMenuForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_menu) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            resize(BannerWidth, m_menu->height());
        else if (event->type() == QEvent::Hide)
            CloseBanner();
    }
    return QWidget::eventFilter(watched, event);
}

void TPopupMenuForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        resize(BannerWidth, height());
}

// The panel runs the full height below a one-pixel margin; the picture keeps
// its place at the top.
void TPopupMenuForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Panel1->resize(BannerWidth, std::max(0, height() - 1));
}

void TPopupMenuForm::closeEvent(QCloseEvent* event) {
    CloseBanner();
    event->accept();
}
