#pragma once
// The hidden main window: never shown. It owns the two timers that drive
// everything (the session tick and the connection poll), the tray icon with
// its menu, and the ways the program ends.

#include "core/Views.h"

#include <QList>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

class DialupLine;
class LineWatcher;
class QAction;
class QMenu;
class TrayIcon;

class TMainAppForm : public QWidget, public TrayMenuView, public MainWindowView {
    Q_OBJECT
public:
    explicit TMainAppForm(QWidget* parent = nullptr);
    ~TMainAppForm() override;

    TrayIcon* trayIcon() const { return m_tray; }
    QMenu* PopupMenu1() const { return m_menu; }
    QTimer* Timer1() { return &m_timer1; }
    QTimer* RASCheckTimer() { return &m_rasCheckTimer; }

    // TrayMenuView
    void SetTrayItemEnabled(TrayItem item, bool enabled) override;
    void SetTrayItemChecked(TrayItem item, bool checked) override;
    // MainWindowView
    void SetTickTimerEnabled(bool enabled) override;
    bool TickTimerEnabled() const override;
    void RaiseApplication(bool topmost) override;
    void SetApplicationTitle(const QString& title) override;
    void WakeTimers() override;

    // The tray icon was clicked.
    void SystemTrayMessage(QSystemTrayIcon::ActivationReason reason);
    // A close request (SIGTERM, SIGINT): may relaunch, then closes.
    void CloseWendrelMessage();
    // The end of the desktop session (SIGHUP, the session manager): closes
    // the session and tidies up without asking, then closes.
    void WindowsShutDown();
    // The program was asked to end (perhaps before its main loop started,
    // from inside a dialog shown at start-up).
    bool EndRequested() const { return m_ended; }
    // Ends the program: the timers stop and every running loop is left.
    void EndProgram();

public slots:
    void Timer1Timer();
    void RASCheckTimerTimer();
    void AccountInformation1Click();
    void Logonasadifferentuser1Click();
    void LogOut1Click();
    void Disableautosessionopenclose1Click();
    void Opennewsession1Click();
    void Closethissession1Click();
    void SettingsClick();
    void ExitClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* item(TrayItem which) const;
    void Relaunch();
    // The poll may stop: the kernel's line is in use and its changes reach us.
    bool lineWatched() const;
    void LineChanged();

    QMenu* m_menu = nullptr;
    TrayIcon* m_tray = nullptr;
    QTimer m_timer1;
    QTimer m_rasCheckTimer;
    // Timer1 stopped because the monitor was idle, not by the tick itself.
    bool m_tickSuspended = false;
    LineWatcher* m_lineWatcher = nullptr;
    const DialupLine* m_watchedLine = nullptr;
    // Per raise not yet undone, the windows it set on top (innermost last).
    QList<QList<QPointer<QWidget>>> m_raised;
    bool m_relaunched = false;
    bool m_closing = false;
    bool m_ended = false;
};

extern TMainAppForm* MainAppForm;

// The text of the box for an error that nothing caught, shown once.
void GlobalErrorHandler(const QString& senderClassName, const QString& message);
