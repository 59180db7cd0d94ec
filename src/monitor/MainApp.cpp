#include "MainApp.h"

#include "PopUpMenu.h"
#include "controls/AppIcon.h"
#include "core/GlobalUnit.h"
#include "core/Monitor.h"
#include "core/Session.h"
#include "gui/DialogShow.h"
#include "gui/TrayIcon.h"
#include "platform/DialupLine.h"
#include "platform/LineWatcher.h"
#include "platform/MessageLayer.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QScopeGuard>

TMainAppForm* MainAppForm = nullptr;

// The windows' resources live in a static library: register them before use.
static void initGuiResources() {
    Q_INIT_RESOURCE(gui);
}

namespace {

struct MenuEntry {
    TrayItem item;
    const char* name;
    const char* caption;
    void (TMainAppForm::*handler)();
};

const MenuEntry menuEntries[] = {
    {TrayItem::AccountDetails, "AccountInformation1", "Account Details",
     &TMainAppForm::AccountInformation1Click},
    {TrayItem::UserLogIn, "Logonasadifferentuser1", "User Log In",
     &TMainAppForm::Logonasadifferentuser1Click},
    {TrayItem::UserLogOut, "LogOut1", "User Log Out", &TMainAppForm::LogOut1Click},
    {TrayItem::AutomaticOnlineDetection, "Disableautosessionopenclose1",
     "Automatic Online Detection", &TMainAppForm::Disableautosessionopenclose1Click},
    {TrayItem::OpenSession, "Opennewsession1", "Open Session.",
     &TMainAppForm::Opennewsession1Click},
    {TrayItem::CloseSession, "Closethissession1", "Close Session",
     &TMainAppForm::Closethissession1Click},
    {TrayItem::Settings, "Settings", "Settings", &TMainAppForm::SettingsClick},
    {TrayItem::Exit, "Exit", "Exit", &TMainAppForm::ExitClick},
};

// "Account Details" and a left click on the icon: logs somebody in first when
// nobody is, then shows the account window.
void showAccountDetails() {
    if (!NoDialogOpen())
        return;
    if (MainForm) {
        MainForm->setWindowState(MainForm->windowState() & ~Qt::WindowMinimized);
        MainForm->raise();
        MainForm->activateWindow();
    }
    if (!LoggedIn)
        ShowLoginForm();
    if (LoggedIn)
        ShowMainForm();
}

} // namespace

TMainAppForm::TMainAppForm(QWidget* parent) : QWidget(parent) {
    initGuiResources();
    setObjectName(QStringLiteral("MainAppForm"));
    setWindowTitle(QStringLiteral("Wendrel Main App Window"));
    setWindowIcon(WendrelIcon());

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    for (const MenuEntry& entry : menuEntries) {
        if (entry.item == TrayItem::AutomaticOnlineDetection)
            m_menu->addSeparator()->setObjectName(QStringLiteral("N7"));
        if (entry.item == TrayItem::Settings)
            m_menu->addSeparator()->setObjectName(QStringLiteral("N2"));
        if (entry.item == TrayItem::Exit)
            m_menu->addSeparator()->setObjectName(QStringLiteral("N1"));
        QAction* action = m_menu->addAction(QLatin1String(entry.caption));
        action->setObjectName(QLatin1String(entry.name));
        connect(action, &QAction::triggered, this, entry.handler);
    }
    // A radio-style mark: a group of its own that may be left with none.
    QAction* detection = item(TrayItem::AutomaticOnlineDetection);
    auto* detectionGroup = new QActionGroup(m_menu);
    detectionGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    detection->setCheckable(true);
    detection->setActionGroup(detectionGroup);
    detection->setChecked(true);

    // FormCreate: the program can be left only when the settings allow it.
    item(TrayItem::Exit)->setEnabled(AllowToBeExited);

    // The menu is opened by hand, and only while users exist.
    m_tray = new TrayIcon(windowIcon(), nullptr, this);
    connect(m_tray, &TrayIcon::activated, this, &TMainAppForm::SystemTrayMessage);

    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setInterval(500);
    connect(&m_timer1, &QTimer::timeout, this, &TMainAppForm::Timer1Timer);
    m_rasCheckTimer.setObjectName(QStringLiteral("RASCheckTimer"));
    m_rasCheckTimer.setInterval(ConnectionPollIntervalMs);
    connect(&m_rasCheckTimer, &QTimer::timeout, this, &TMainAppForm::RASCheckTimerTimer);
    // While the monitor is idle (MonitorIdle) both timers stop: the tick
    // after its run, the poll once it has seen the line idle, if the line's
    // changes reach us. Any change of the line polls at once; a poll or a
    // command that ends idleness starts both again, so the tick still comes
    // within 500 ms of the poll that saw the line come up. Without a watcher
    // (or with a line other than the kernel's) the poll runs every 2000 ms
    // and the tick alone may stop.
    if (const std::optional<QStringList> folders = TheDialupLine().watchFolders()) {
        m_lineWatcher = new LineWatcher(*folders, this);
        m_watchedLine = &TheDialupLine();
        connect(m_lineWatcher, &LineWatcher::changed, this, &TMainAppForm::LineChanged);
    }

    MainAppForm = this;
    setTrayMenuView(this);
    setMainWindowView(this);
    m_timer1.start();
    m_rasCheckTimer.start();
}

TMainAppForm::~TMainAppForm() {
    setTrayMenuView(nullptr);
    setMainWindowView(nullptr);
    if (MainAppForm == this)
        MainAppForm = nullptr;
}

QAction* TMainAppForm::item(TrayItem which) const {
    for (const MenuEntry& entry : menuEntries)
        if (entry.item == which)
            return m_menu->findChild<QAction*>(QLatin1String(entry.name));
    return nullptr;
}

void TMainAppForm::SetTrayItemEnabled(TrayItem which, bool enabled) {
    if (QAction* action = item(which))
        action->setEnabled(enabled);
}

void TMainAppForm::SetTrayItemChecked(TrayItem which, bool checked) {
    if (QAction* action = item(which))
        action->setChecked(checked);
}

void TMainAppForm::SetTickTimerEnabled(bool enabled) {
    m_tickSuspended = false; // the tick decides for itself
    if (enabled)
        m_timer1.start();
    else
        m_timer1.stop();
}

bool TMainAppForm::TickTimerEnabled() const {
    return m_timer1.isActive();
}

// The raise for an alarm box and its undoing apply to the same windows,
// whichever window is active when the box has gone: the raise remembers the
// windows it set on top, and the undoing clears exactly those, so nothing
// stays above the dialogs opened later. A box shown inside another's loop
// raises and undoes within the outer pair.
void TMainAppForm::RaiseApplication(bool topmost) {
    const auto setOnTop = [](QWidget* window, bool on) {
        // Changing the flag hides the window; only a shown one comes back.
        const bool shown = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown) {
            window->show();
            window->raise();
        }
    };
    if (topmost) {
        QList<QPointer<QWidget>> raised;
        if (QWidget* window = QApplication::activeWindow()) {
            if (window->windowFlags() & Qt::WindowStaysOnTopHint) {
                window->raise();
            } else {
                setOnTop(window, true);
                raised << window;
            }
        }
        m_raised.append(raised);
        return;
    }
    if (m_raised.isEmpty())
        return;
    for (const QPointer<QWidget>& window : m_raised.takeLast())
        if (window)
            setOnTop(window, false);
}

// The program's title for the desktop is its application name (see
// ProgramLayers): never a display name, which would be appended to every
// window's caption.
void TMainAppForm::SetApplicationTitle(const QString& title) {
    QApplication::setApplicationName(title);
}

void TMainAppForm::WakeTimers() {
    if (m_ended)
        return;
    if (m_tickSuspended) {
        m_tickSuspended = false;
        m_timer1.start();
    }
    if (!m_rasCheckTimer.isActive())
        m_rasCheckTimer.start(ConnectionPollIntervalMs);
}

bool TMainAppForm::lineWatched() const {
    return m_lineWatcher && m_lineWatcher->isActive() && m_watchedLine == &TheDialupLine();
}

void TMainAppForm::LineChanged() {
    // While the poll runs, the change is seen at its next run, as always;
    // an extra poll would also skew the transfer rates, which assume 2000 ms.
    // Otherwise the poll runs at once, through its timer, so that changes
    // arriving together give one poll.
    if (!m_ended && !m_rasCheckTimer.isActive())
        m_rasCheckTimer.start(0);
}

void TMainAppForm::Timer1Timer() {
    SessionTick();
    if (!m_ended && m_timer1.isActive() && MonitorIdle()) {
        m_timer1.stop();
        m_tickSuspended = true;
    }
}

void TMainAppForm::RASCheckTimerTimer() {
    if (m_rasCheckTimer.interval() != ConnectionPollIntervalMs)
        m_rasCheckTimer.setInterval(ConnectionPollIntervalMs); // after a change's poll
    ConnectionPoll();
    if (!MonitorIdle())
        WakeTimers();
    else if (lineWatched())
        m_rasCheckTimer.stop();
}

void TMainAppForm::SystemTrayMessage(QSystemTrayIcon::ActivationReason reason) {
    TRACK("MainApp", "SystemTrayMessage");
    if (NumberOfUsers == 0)
        return;
    if (reason == QSystemTrayIcon::Context) {
        // The banner stands inside the menu, so it lines up with it wherever
        // the desktop places the menu; the desktop's menu font counts as the
        // default one, so it always shows.
        if (PopupMenuForm)
            PopupMenuForm->ShowBeside(m_menu);
        m_menu->exec(QCursor::pos());
        if (PopupMenuForm)
            PopupMenuForm->CloseBanner();
    } else if (reason == QSystemTrayIcon::Trigger) {
        if (!(PopupMenuForm && PopupMenuForm->Menu()))
            showAccountDetails();
    }
}

void TMainAppForm::AccountInformation1Click() {
    TRACK("MainApp", "AccountInformation1Click");
    showAccountDetails();
}

void TMainAppForm::Logonasadifferentuser1Click() {
    TRACK("MainApp", "Logonasadifferentuser1Click");
    if (NoDialogOpen())
        ShowLoginForm();
}

void TMainAppForm::LogOut1Click() {
    TRACK("MainApp", "LogOut1Click");
    if (NoDialogOpen())
        LogOutUser();
}

void TMainAppForm::Disableautosessionopenclose1Click() {
    TRACK("MainApp", "Disableautosessionopenclose1Click");
    ToggleOnlineDetection();
}

void TMainAppForm::Opennewsession1Click() {
    TRACK("MainApp", "Opennewsession1Click");
    OpenSessionByHand();
}

void TMainAppForm::Closethissession1Click() {
    TRACK("MainApp", "Closethissession1Click");
    CloseSessionByHand();
}

void TMainAppForm::SettingsClick() {
    TRACK("MainApp", "SettingsClick");
    if (AdminSettingsLockOut && !IsAdmin) {
        MessageDlg(QStringLiteral("Only the administrator can change settings!"),
                   MsgDlgType::Information, mbOK);
        return;
    }
    if (NoDialogOpen())
        ShowSettingsForm();
}

void TMainAppForm::ExitClick() {
    TRACK("MainApp", "ExitClick");
    if (PromptOnExit &&
        MessageDlg(QStringLiteral("Are you sure you want exit Wendrel?, doing so will mean "
                                  "internet sessions will no longer be monitored"),
                   MsgDlgType::Confirmation, mbYes | mbNo) != mbYes)
        return;
    // Whatever the closing and the tidy-up meet, Exit ends the program.
    const auto end = qScopeGuard([this] { EndProgram(); });
    CloseSession();
    CloseAppAndTidy();
}

void TMainAppForm::Relaunch() {
    // One new copy per close request; it waits for this one to let go of the
    // single-instance lock.
    if (m_relaunched)
        return;
    m_relaunched = true;
    ShellExecuteOpen(QApplication::applicationFilePath(), QStringLiteral("QuitReload"), QString(),
                     SW_SHOW);
}

void TMainAppForm::CloseWendrelMessage() {
    TRACK("MainApp", "CloseWendrelMessage");
    Messages().beep();
    if (!AllowToBeExited)
        Relaunch();
    close();
}

void TMainAppForm::WindowsShutDown() {
    TRACK("MainApp", "WindowsShutDown");
    const auto end = qScopeGuard([this] { close(); });
    CloseSession();
    CloseAppAndTidy();
}

void TMainAppForm::closeEvent(QCloseEvent* event) {
    TRACK("MainApp", "FormClose");
    event->accept();
    // A close request while the first one waits in a box ends the program:
    // exit() leaves the box's loop too.
    if (m_closing) {
        EndProgram();
        return;
    }
    m_closing = true;
    // Whatever the closing and the tidy-up meet, the program ends.
    const auto end = qScopeGuard([this] { EndProgram(); });
    if (SessionOpen)
        CloseSession();
    CloseAppAndTidy();
    if (!AllowToBeExited)
        Relaunch();
}

void TMainAppForm::EndProgram() {
    m_ended = true;
    m_timer1.stop();
    m_rasCheckTimer.stop();
    // exit() leaves every running loop, a start-up dialog's included; quit()
    // would only ask the windows to close.
    QApplication::exit(0);
}

void GlobalErrorHandler(const QString& senderClassName, const QString& message) {
    MessageDlg(InternalErrorText(senderClassName, message), MsgDlgType::Error, mbOK);
}
