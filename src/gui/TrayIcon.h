#pragma once
// The icon in the notification area, with its tip and menu. Clicks arrive
// through the activated signal, after the icon's own mouse event is over, so
// a click may lead to removing the icon.

#include <QObject>
#include <QSystemTrayIcon>

class QMenu;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(const QIcon& icon, QMenu* menu, QObject* parent = nullptr);
    void add();
    void remove();
    bool isShown() const;
    QSystemTrayIcon* icon() { return &m_icon; }

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);

private:
    QSystemTrayIcon m_icon;
};
