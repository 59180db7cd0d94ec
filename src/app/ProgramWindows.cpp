#include "ProgramWindows.h"

#include "controls/linklabel.h"
#include "gui/DialogShow.h"
#include "gui/TrayIcon.h"
#include "monitor/About.h"
#include "monitor/EditSession.h"
#include "monitor/MainApp.h"
#include "monitor/Password.h"
#include "monitor/PopUpMenu.h"
#include "monitor/Properties.h"
#include "monitor/Splash.h"
#include "monitor/TaskBarWindow.h"
#include "monitor/Tip.h"
#include "platform/Shell.h"
#include "reports/Bill.h"
#include "reports/Report.h"
#include "reports/SessionPrint.h"
#include "setup/Holiday.h"
#include "setup/SaveTimeZone.h"
#include "setup/Settings.h"
#include "setup/TimeZone.h"
#include "setup/TimeZoneCopy.h"
#include "setup/TimezonePresets.h"
#include "setup/Wizard.h"

#include <QApplication>
#include <QScreen>

ProgramWindows::ProgramWindows() : m_dialogs(std::make_unique<DialogShow>()) {
    setDialogHost(m_dialogs.get());
    registerLoginDialog(*m_dialogs);
    m_dialogs->registerDialog(DialogId::Wizard, [] {
        auto* wizard = new TWizardForm;
        // The first-run Cancel ends the program.
        QObject::connect(wizard, &TWizardForm::mainWindowCloseRequested, [] {
            if (MainAppForm)
                MainAppForm->close();
        });
        return wizard;
    });
    // One line a dialog: until a dialog is built its line opens nothing.
    registerAccountWindow(*m_dialogs);
    registerEditSessionDialog(*m_dialogs);
    registerTimeZoneDialog(*m_dialogs);
    registerTimeZoneCopyDialog(*m_dialogs);
    registerSaveTimeZoneDialog(*m_dialogs);
    registerHolidayDialog(*m_dialogs);
    registerTimezonePresetsDialog(*m_dialogs);
    registerTipDialog(*m_dialogs);
    registerAboutDialog(*m_dialogs);
    registerSplashDialog(*m_dialogs);
    registerSessionPrintDialog(*m_dialogs);
    registerReportDialog(*m_dialogs);
    registerSettingsDialog(*m_dialogs);
    // Links open through the shell layer, like every other document.
    TLinkLabel::SetUrlOpener([](const QString& url) { TheShell().openDocument(url); });
}

// The windows go in the reverse order of their creation.
ProgramWindows::~ProgramWindows() {
    m_banner.reset();
    if (Bill() == &m_billOnDemand)
        setBillView(nullptr);
    m_bill.reset();
    m_taskBar.reset();
    m_main.reset();
    m_dialogs.reset();
}

void ProgramWindows::CreatePermanentWindows() {
    m_main = std::make_unique<TMainAppForm>();
    m_taskBar = std::make_unique<TTaskBarWindowForm>();
    setBillView(&m_billOnDemand);
    m_banner = std::make_unique<TPopupMenuForm>();
}

bool ProgramWindows::BillOnDemand::IsBillVisible() const {
    return m_windows.m_bill && m_windows.m_bill->IsBillVisible();
}

void ProgramWindows::BillOnDemand::ShowEndOfPeriodBill() {
    made().ShowEndOfPeriodBill();
}

void ProgramWindows::BillOnDemand::ShowBill() {
    made().ShowBill();
}

// The window takes over as the bill once made.
BillView& ProgramWindows::BillOnDemand::made() {
    if (!m_windows.m_bill)
        m_windows.m_bill = std::make_unique<TBillForm>();
    return *m_windows.m_bill;
}

int ProgramWindows::ScreenWidth() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

int ProgramWindows::ScreenHeight() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

int ProgramWindows::TaskBarWindowWidth() const {
    return m_taskBar ? m_taskBar->width() : 0;
}

void ProgramWindows::PlaceTaskBarWindow(int x, int y) {
    if (m_taskBar)
        m_taskBar->move(x, y);
}

void ProgramWindows::AddTrayIcon() {
    if (m_main)
        m_main->trayIcon()->add();
}

void ProgramWindows::RemoveTrayIcon() {
    if (m_main)
        m_main->trayIcon()->remove();
}

// An end asked for while start-up still ran (a signal or the wizard's Cancel
// inside the first-run wizard) must not be followed by a loop nobody ends.
int ProgramWindows::RunMessageLoop() {
    if (m_main && m_main->EndRequested())
        return 0;
    return QApplication::exec();
}
