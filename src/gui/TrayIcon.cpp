#include "TrayIcon.h"

#include <QMenu>

TrayIcon::TrayIcon(const QIcon& icon, QMenu* menu, QObject* parent)
    : QObject(parent), m_icon(icon) {
    m_icon.setToolTip(QStringLiteral("Wendrel"));
    m_icon.setContextMenu(menu);
    // A click is handled once the icon's own mouse event is over. What a
    // click starts runs long (the menu's and the dialogs' loops) and may end
    // the program, and removing the icon deletes the window that receives
    // its mouse events: handled inside that event, the delivery would go on
    // into a deleted window.
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::activated, Qt::QueuedConnection);
}

// Without a tray host the icon simply does not show; nothing else depends on
// it being there.
void TrayIcon::add() {
    m_icon.show();
}

void TrayIcon::remove() {
    m_icon.hide();
}

bool TrayIcon::isShown() const {
    return m_icon.isVisible();
}
