#pragma once
// The hidden main window: never shown; it owns the tray icon and its menu.

#include <QWidget>

class QMenu;
class TrayIcon;

class TMainAppForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainAppForm(QWidget* parent = nullptr);
    ~TMainAppForm() override;

    TrayIcon* trayIcon() const { return m_tray; }
    QMenu* PopupMenu1() const { return m_menu; }

public slots:
    void ExitClick();

private:
    QMenu* m_menu = nullptr;
    TrayIcon* m_tray = nullptr;
};

extern TMainAppForm* MainAppForm;
