#include "TrayIcon.h"

#include <QMenu>

TrayIcon::TrayIcon(const QIcon& icon, QMenu* menu, QObject* parent)
    : QObject(parent), m_icon(icon) {
    m_icon.setToolTip(QStringLiteral("Wendrel"));
    m_icon.setContextMenu(menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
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
