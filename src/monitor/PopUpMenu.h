#pragma once
// The narrow banner that stands beside the tray menu while it is open.
//
// It is created once at start-up and shown inside the menu it accompanies:
// the menu's items move right by the banner's width and the banner fills the
// strip down the menu's left edge. Being part of the menu, it opens, moves
// and closes with it wherever the desktop places the menu. Use:
//
//     PopupMenuForm->ShowBeside(menu);
//     menu->exec(at);
//     PopupMenuForm->CloseBanner();
//
// The banner also takes itself out when the menu hides, so a menu that is
// closed some other way is left as it was.

#include <QMargins>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QMenu;

class TPopupMenuForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int BannerWidth = 27;
    static constexpr int BannerHeight = 182;

    explicit TPopupMenuForm(QWidget* parent = nullptr);
    ~TPopupMenuForm() override;

    // Puts the banner down the left edge of `menu` until CloseBanner or
    // until the menu hides. Call before opening the menu.
    void ShowBeside(QMenu* menu);
    // Takes the banner out of its menu and gives the menu its margins back.
    // Does nothing when the banner is not shown.
    void CloseBanner();
    // The menu the banner stands in, or null.
    QMenu* Menu() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static Qt::WindowFlags ownWindowFlags();

    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QPointer<QMenu> m_menu;
    QMargins m_menuMargins;
};

extern TPopupMenuForm* PopupMenuForm;
