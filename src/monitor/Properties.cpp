/*
 * TMainForm is the account window: a menu bar, a toolbar, six tabbed pages, a user switch with a
 * Close button, and a five-panel status bar, built in that order by the constructor. It implements
 * AccountWindowView, through which the core reaches the pages, the status panels and controls
 * looked up by name. The constructor registers it as that view before FormCreate applies the
 * settings. Menu items and tool buttons funnel into shared *Command methods. A show made by the
 * program runs FormShow, which fills every page; the first close saves the settings, withdraws the
 * window from the core's view and from MainForm, and deletes it later.
 */
#include "Properties.h"

#include "AlarmsPage.h"
#include "MainApp.h"
#include "OtherChargesPage.h"
#include "PhoneChargesPage.h"
#include "ProgramsPage.h"
#include "SessionsPage.h"
#include "UsersPage.h"
#include "controls/AppIcon.h"
#include "controls/ImageList.h"
#include "controls/TabControls.h"
#include "controls/TextFit.h"
#include "core/Alarms.h"
#include "core/GlobalUnit.h"
#include "core/Monitor.h"
#include "core/Periods.h"
#include "core/Programs.h"
#include "core/Session.h"
#include "core/Tariff.h"
#include "core/Totals.h"
#include "core/UserRecords.h"
#include "gui/DialogShow.h"
#include "platform/Help.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"
#include "reports/SessionPrint.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Set by FormShow, so the tip of the day is offered only on the first show of the window in a run,
// even when later windows are created.
bool AccountWindowShownOnce = false;

namespace {

// The design size of the client area. fitStatusPanels adds the menu bar's height and the panels'
// growth, and takes the larger of that and what the layout needs.
constexpr int ClientWidth = 607;
constexpr int ClientHeight = 456;

// ImageList2 and DisabledImageList, by index.
const char* const toolbarImages[] = {
    "print", "settings", "help", "opensession", "closesession",
    "login", "logout",   "bill", "reports",
};

// Each panel's design width is a minimum that fitStatusPanels never goes below; the text is the
// panel's starting content.
struct PanelSpec {
    int width;
    const char* text;
};
// Index 2's text is the marker ApplyCurrency tests for "no session cost yet"; panel 4 starts empty
// and is centred.
const PanelSpec panelSpecs[5] = {
    {120, "Not logged on"},
    {120, "Time online : NA"},
    {155, "Session Cost : NA"},
    {130, "Total Cost : NA"},
    {50, ""},
};

struct PageSpec {
    AccountPage page;
    const char* caption;
    int helpContext;
};
// Order is tab order and the index into m_sheets; entry 0, Sessions, is the page shown first. A
// helpContext of 0 sets no property on the sheet.
const PageSpec pageSpecs[6] = {
    {AccountPage::TabSheet2, "Sessions", 1015},
    {AccountPage::TabSheet3, "Phone Charges", 1020},
    // The pages' contexts follow the corrected help topics, as the alarm
    // and user editors' contexts (1030, 1035) do: F1 on a page opens the
    // page's own help.
    {AccountPage::TabSheet4, "Other Charges", 0},
    {AccountPage::TabSheet5, "Programs", 1025},
    {AccountPage::TabSheet1, "Alarms", 1030},
    {AccountPage::TabSheet6, "Users", 1035},
};

// The help topic of each page's help button; Other Charges has none.
QString helpTopic(AccountPage page) {
    // The empty result for TabSheet4 makes ToolButton11Click show nothing on that page.
    switch (page) {
    case AccountPage::TabSheet1:
        return QStringLiteral("IDH_online_alarms");
    case AccountPage::TabSheet2:
        return QStringLiteral("IDH_session_information");
    case AccountPage::TabSheet3:
        return QStringLiteral("IDH_time_zone_settings");
    case AccountPage::TabSheet5:
        return QStringLiteral("IDH_session_open_programs");
    case AccountPage::TabSheet6:
        return QStringLiteral("IDH_users");
    case AccountPage::TabSheet4:
        break;
    }
    return {};
}

void informOnlyAdministrator() {
    MessageDlg(QStringLiteral("Only the administrator can change settings!"),
               MsgDlgType::Information, mbOK);
}

} // namespace

// The builders run in this order because BuildPages creates the labels and page objects that
// FormCreate and fitStatusPanels later look up or measure.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Wendrel Account Information"));
    // Single border with the system menu only: no resizing, no maximising.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The window-wide help context; sheets and the toolbar set their own.
    setProperty("helpContext", 1010);

    BuildMenu();
    BuildToolBar();
    BuildPages();
    BuildStatusBar();

    // Centred using the size the window has at this point, before fitStatusPanels and GrowToLayout
    // set its final size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Registered before FormCreate, so the window is already the core's account view while its
    // settings are applied.
    setAccountWindowView(this);
    FormCreate();
    // A larger desktop font widens the pages' buttons, and the window with
    // them where the design size leaves no room.
    FitButtonsToText(this);
    GrowToLayout(this);
}

// Each global is cleared only if it still points here; closeEvent may already have cleared both.
TMainForm::~TMainForm() {
    if (AccountWindow() == this)
        setAccountWindowView(nullptr);
    if (MainForm == this)
        MainForm = nullptr;
}

// --- building -----------------------------------------------------------

void TMainForm::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Each item gets an object name so control() can find it by name; the action is returned for
    // callers that adjust it further.
    auto addItem = [this](QMenu* menu, const char* name, const char* caption,
                          void (TMainForm::*handler)()) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    addItem(file, "Loginasadifferentuser1", "User Log In", &TMainForm::Loginasadifferentuser1Click);
    addItem(file, "Logout2", "User Log Out", &TMainForm::Logout2Click);
    file->addSeparator();
    QAction* detection = addItem(file, "Disableautosessionopenclose2", "Automatic Online Detection",
                                 &TMainForm::Disableautosessionopenclose2Click);
    // A radio item that the user can also clear.
    auto* radio = new QActionGroup(this);
    // With ExclusiveOptional and a single member, the checkable item can be ticked and cleared
    // freely; it starts checked.
    radio->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    detection->setCheckable(true);
    detection->setActionGroup(radio);
    detection->setChecked(true);
    addItem(file, "Opensession1", "&Open Session", &TMainForm::Opensession1Click);
    addItem(file, "CloseSession1", "&Close Session", &TMainForm::CloseSession1Click);
    file->addSeparator();
    addItem(file, "PrintSetup1", "Print &Setup", &TMainForm::PrintSetup1Click);
    addItem(file, "Printsessioninformation1", "&Print Session Information",
            &TMainForm::Printsessioninformation1Click);
    file->addSeparator();
    addItem(file, "Savesessioninfoas1", "&Save Session Info As...",
            &TMainForm::Savesessioninfoas1Click);
    file->addSeparator();
    addItem(file, "Close1", "&Close Account Window", &TMainForm::Close1Click);
    file->addSeparator();
    addItem(file, "CloseandexitWendrel1", "Close And &Exit Wendrel",
            &TMainForm::CloseandexitWendrel1Click);

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    addItem(view, "Accountbill1", "Account &Bill", &TMainForm::Accountbill1Click);
    addItem(view, "Sessionreports1", "&Session Reports", &TMainForm::Sessionreports1Click);
    view->addSeparator();
    addItem(view, "Settings1", "&Settings", &TMainForm::Settings1Click);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    addItem(help, "HelpIndex1", "&Help Index", &TMainForm::HelpIndex1Click);
    // Built and named like the other items but hidden from the menu.
    addItem(help, "SetupWizard1", "Setup &Wizard", &TMainForm::SetupWizard1Click)
        ->setVisible(false);
    addItem(help, "Tipoftheday1", "&Tip Of The Day", &TMainForm::Tipoftheday1Click);
    help->addSeparator();
    addItem(help, "AboutWendrel1", "&About Wendrel", &TMainForm::AboutWendrel1Click);
}

// One index picks the same image from both lists: the normal picture for the enabled state and the
// disabled picture for the greyed one.
QToolButton* TMainForm::addToolButton(const char* name, const char* hint, int image,
                                      void (TMainForm::*handler)()) {
    auto* button = new QToolButton(m_toolBar);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QLatin1String(hint));
    QIcon icon;
    icon.addPixmap(m_images->Pixmap(image), QIcon::Normal);
    icon.addPixmap(m_disabledImages->Pixmap(image), QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(QSize(48, 48));
    button->setFixedSize(55, 54);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, handler);
    m_toolBar->addWidget(button);
    return button;
}

void TMainForm::BuildToolBar() {
    m_images = new TImageList(48, 48, this);
    m_images->setObjectName(QStringLiteral("ImageList2"));
    m_disabledImages = new TImageList(48, 48, this);
    m_disabledImages->setObjectName(QStringLiteral("DisabledImageList"));
    // Images go in toolbarImages order, so an index passed to addToolButton names an entry there:
    // 5 is "login" for ToolButton1 and 0 is "print" for ToolButton12.
    for (const char* image : toolbarImages) {
        const QString base = QStringLiteral(":/toolbar/") + QLatin1String(image);
        m_images->Add(ResourcePng(base + QStringLiteral(".png")));
        m_disabledImages->Add(ResourcePng(base + QStringLiteral("-disabled.png")));
    }

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolBar->setIconSize(QSize(48, 48));
    m_toolBar->setProperty("helpContext", 1060);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    addToolButton("ToolButton1", "User Login", 5, &TMainForm::ToolButton1Click);
    addToolButton("ToolButton2", "User Logout", 6, &TMainForm::ToolButton2Click);
    addToolButton("ToolButton3", "Open Session", 3, &TMainForm::ToolButton3Click);
    // Close Session starts disabled.
    addToolButton("ToolButton6", "Close Session", 4, &TMainForm::ToolButton6Click)
        ->setEnabled(false);
    m_toolBar->addSeparator();
    addToolButton("ToolButton7", "Account Reports", 8, &TMainForm::ToolButton7Click);
    addToolButton("ToolButton8", "Account Bill", 7, &TMainForm::ToolButton8Click);
    m_toolBar->addSeparator();
    addToolButton("ToolButton10", "Settings", 1, &TMainForm::ToolButton10Click);
    addToolButton("ToolButton12", "Print", 0, &TMainForm::ToolButton12Click);
    m_toolBar->addSeparator();
    // The help button has no tooltip; it opens the active page's topic.
    addToolButton("ToolButton11", "", 2, &TMainForm::ToolButton11Click);
}

void TMainForm::BuildPages() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Client"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* panel = new QWidget(central);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_pageControl = new TPageExControl(panel);
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    m_pageControl->SetButtonStyle(true);
    m_pageControl->SetFlatButtons(true);
    m_pageControl->SetHotTrack(true);
    // Flat buttons: the tabs not chosen lie flat on the window's face.
    m_pageControl->SetTabInactiveColor(palette().color(QPalette::Button));
    m_pageControl->setCursor(Qt::PointingHandCursor);
    panelLayout->addWidget(m_pageControl);
    layout->addWidget(panel, 1);

    // Sheets are built in pageSpecs order and stored at the same index; Sheet and ActivePage
    // depend on that pairing.
    for (int i = 0; i < 6; ++i) {
        auto* sheet = new TTabExSheet(m_pageControl);
        sheet->SetCaption(QLatin1String(pageSpecs[i].caption));
        sheet->setBackgroundRole(QPalette::Window);
        // The hand is the tabs' cursor, not the pages'.
        sheet->setCursor(Qt::ArrowCursor);
        if (pageSpecs[i].helpContext)
            sheet->setProperty("helpContext", pageSpecs[i].helpContext);
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        QWidget* page = nullptr;
        switch (pageSpecs[i].page) {
        case AccountPage::TabSheet2:
            page = m_sessions = new TSessionsPage(sheet);
            break;
        case AccountPage::TabSheet3:
            page = m_phoneCharges = new TPhoneChargesPage(sheet);
            break;
        case AccountPage::TabSheet4:
            page = m_otherCharges = new TOtherChargesPage(sheet);
            // The Other Charges page is built but its tab hidden; SetPageTabVisible keeps it
            // hidden.
            sheet->SetTabVisible(false);
            break;
        case AccountPage::TabSheet5:
            page = m_programs = new TProgramsPage(sheet);
            break;
        case AccountPage::TabSheet1:
            page = m_alarms = new TAlarmsPage(sheet);
            break;
        case AccountPage::TabSheet6:
            page = m_users = new TUsersPage(sheet);
            break;
        }
        sheetLayout->addWidget(page);
        m_sheets[i] = sheet;
    }
    m_pageControl->SetActivePage(m_sheets[0]);

    // The administrator's user switch and the Close button.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    Label6 = new QLabel(QStringLiteral("Select the user account you want to access :"), central);
    Label6->setObjectName(QStringLiteral("Label6"));
    QPalette maroon = Label6->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    Label6->setPalette(maroon);
    UserNameCombo = new QComboBox(central);
    UserNameCombo->setObjectName(QStringLiteral("UserNameCombo"));
    UserNameCombo->setMinimumWidth(145);
    // activated fires only on a user's choice, not on setCurrentIndex, so SetUserNameItems
    // refilling the combo does not switch users.
    connect(UserNameCombo, &QComboBox::activated, this, [this](int index) {
        if (m_users && index >= 0)
            m_users->UserNameComboClick(UserNameCombo->itemText(index));
    });
    Button1 = new QPushButton(QStringLiteral("&Close"), central);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);
    // The Cancel button: Esc anywhere on the window presses it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut clicks Button1, so Esc also saves the settings, as Button1Click does.
    connect(escape, &QShortcut::activated, Button1, &QPushButton::click);
    row->addWidget(Label6);
    row->addWidget(UserNameCombo);
    row->addStretch();
    row->addWidget(Button1);
    layout->addLayout(row);

    setCentralWidget(central);
}

void TMainForm::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(QLatin1String(panelSpecs[i].text), bar);
        // Named StatusPanel0 to StatusPanel4; the panel index is the index used by SetStatusPanel
        // and StatusPanelText.
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Login names and currency symbols are the users' text, not markup.
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(2, 0, 2, 0);
        if (i == 4)
            panel->setAlignment(Qt::AlignCenter);
        bar->addWidget(panel);
        m_panels[i] = panel;
    }
    // Again whenever a panel's font changes: a style sheet's font comes
    // only as the window is first shown.
    for (QLabel* panel : m_panels)
        KeepFitted(panel, [this] { fitStatusPanels(); });
}

// Each panel's width is the larger of its design width and its sample text's width plus the frame
// on both sides, the left and right margins and 4 pixels. A sample 150 pixels wide with a 1-pixel
// frame and 2-pixel margins needs 150 + 2 + 4 + 4 = 160, so panel 0 goes from 120 to 160.
void TMainForm::fitStatusPanels() {
    // The widths suit a small desktop font; a larger one, or a longer
    // currency symbol, widens a panel to its widest usual text, so no text
    // is cut off.
    const QString samples[5] = {
        QString::fromLatin1(panelSpecs[0].text),
        QStringLiteral("Time online : 000:00:00"),
        QStringLiteral("Session Cost : ") + SessionCostText(99.99999),
        QStringLiteral("Account Cost : ") + FormatCurrency(9999.99),
        TimeToStr(QTime(23, 59, 59)),
    };
    for (int i = 0; i < 5; ++i) {
        QLabel* panel = m_panels[i];
        const int room = panel->fontMetrics().horizontalAdvance(samples[i]) +
                         2 * panel->frameWidth() + panel->contentsMargins().left() +
                         panel->contentsMargins().right() + 4;
        panel->setFixedWidth(std::max(panelSpecs[i].width, room));
    }
    // The client area (toolbar, pages, user switch and status bar) has the
    // window's fixed size; the menu bar stands above it.
    // The window widens by as much as a large font widened the panels, and
    // grows further where the pages need more room for a large font's texts.
    int grown = 0;
    // setFixedWidth has already given each panel its new width, so each term is zero or more; in
    // the example above grown is 40 and the client width 647.
    for (int i = 0; i < 5; ++i)
        grown += m_panels[i]->width() - panelSpecs[i].width;
    const QSize need = LayoutNeeds(this);
    // The height grows only for the menu bar or for what the layout needs; the panels' growth
    // affects the width alone.
    setFixedSize(std::max(ClientWidth + grown, need.width()),
                 std::max(ClientHeight + menuBar()->sizeHint().height(), need.height()));
}

// --- creation, showing and closing -----------------------------------------

void TMainForm::FormCreate() {
    // Also reached as a whole here; ApplyCurrency ends in fitStatusPanels, which sets the window's
    // fixed size.
    TRACK("Properties", "FormCreate");
    DrawPieChart();
    ApplyToolbarStyle();
    ApplyExitItem();
    ApplyCurrency();
}

// Can run again when the currency changes, so each step replaces text rather than appending to it.
void TMainForm::ApplyCurrency() {
    // The charges are entered in the currency in force.
    const std::pair<const char*, const char*> captions[] = {{"Label9", "Cost per minute :"},
                                                            {"Label8", "Connection fee :"}};
    for (const auto& [name, caption] : captions) {
        // Label9 and Label8 are looked up by name among all descendants; a label not found is
        // skipped.
        if (auto* label = findChild<QLabel*>(QLatin1String(name))) {
            label->setTextFormat(Qt::PlainText);
            label->setText(QLatin1String(caption) + QLatin1Char(' ') + Fmt().CurrencyString);
        }
    }
    // The costs shown stay as they are; only their symbol changes. A panel
    // that shows no cost (nobody logged in, no session yet) is left alone.
    if (m_panels[2]->text() != QLatin1String("Session Cost : NA"))
        SetStatusPanel(2, QStringLiteral("Session Cost : ") + SessionCostText(SessionCost));
    if (LoggedIn)
        SetStatusPanel(3, QStringLiteral("Account Cost : ") + FormatCurrency(AccountCost));
    // A longer currency symbol can widen the cost panels, so the sizes are fitted again.
    fitStatusPanels();
}

void TMainForm::ApplyToolbarStyle() {
    const bool flat = !UseStandardToolbar;
    // Flat style: auto-raised buttons and a 3-pixel border; the standard style keeps raised
    // buttons and a 1-pixel border.
    const int border = flat ? 3 : 1;
    m_toolBar->setContentsMargins(border, border, border, border);
    // The pattern matches only buttons named ToolButton followed by digits, as addToolButton names
    // them.
    for (QToolButton* button : m_toolBar->findChildren<QToolButton*>(
             QRegularExpression(QStringLiteral("^ToolButton\\d+$"))))
        button->setAutoRaise(flat);
}

void TMainForm::ApplyExitItem() {
    // BuildMenu creates this action, so the lookup finds it.
    findChild<QAction*>(QStringLiteral("CloseandexitWendrel1"))->setEnabled(AllowToBeExited);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window restored by the desktop was not shown by the program.
    if (!event->spontaneous())
        FormShow();
}

// The combo and restrictions come first, then today's tariff on the Phone Charges page, the four
// lists, the status panels and the session commands; each show opens on the Sessions page.
void TMainForm::FormShow() {
    TRACK("Properties", "FormShow");
    FillAccountComboBox();
    CheckRestrictions();

    // The Phone Charges page opens on today, with the zone in force.
    m_phoneCharges->SetDisplayedDay(CalculateCurrentDay());
    // Called after SetDisplayedDay, so the page reacts to today's day as if the user had picked
    // it.
    m_phoneCharges->DayComboBoxClick();

    UpdateAlarmsList();
    UpdateSessionInfoList();
    UpdateProgramsList();
    UpdateUsersList();

    SetStatusPanel(0, IsAdmin ? QStringLiteral("ADMIN") : LoginName);
    Label6->setVisible(IsAdmin);
    UserNameCombo->setVisible(IsAdmin);
    ShowPage(AccountPage::TabSheet2);
    SetStatusPanel(3, QStringLiteral("Account Cost : ") + FormatCurrency(AccountCost));
    SetControlEnabled(AccountControl::Disableautosessionopenclose2,
                      OnlineDetectionCommandAllowed());
    UpdateSessionCommands();
    SetControlEnabled(AccountControl::Logout2, true);
    ShowOnlineDetectionMark();

    // Read before AccountWindowShownOnce is set, so only the first show in the run can offer the
    // tip.
    const bool offerTip = !AccountWindowShownOnce && ShowTipForm;
    AccountWindowShownOnce = true;
    // The tip is modal: it comes once the window is up, then the window
    // takes the front.
    QTimer::singleShot(0, this, [this, offerTip] {
        if (offerTip)
            ShowTipOfTheDayForm();
        if (m_closed)
            return;
        raise();
        activateWindow();
    });
}

// The close is always accepted; m_closed makes a second close event do nothing, so the settings
// are written only once here.
void TMainForm::closeEvent(QCloseEvent* event) {
    TRACK("Properties", "FormClose");
    event->accept();
    if (m_closed)
        return;
    m_closed = true;
    WriteSettingsToDatabase();
    // From here on the window is gone for everybody else; it is freed once
    // the events already queued for it are handled.
    if (AccountWindow() == this)
        setAccountWindowView(nullptr);
    if (MainForm == this)
        MainForm = nullptr;
    // Deleted later rather than at once, so events and the queued lambda from FormShow already
    // pending for the window still find it.
    deleteLater();
}

// --- AccountWindowView --------------------------------------------------

SessionsPageView* TMainForm::SessionsPage() {
    return m_sessions;
}
PhoneChargesPageView* TMainForm::PhoneChargesPage() {
    return m_phoneCharges;
}
ProgramsPageView* TMainForm::ProgramsPage() {
    return m_programs;
}
AlarmsPageView* TMainForm::AlarmsPage() {
    return m_alarms;
}
UsersPageView* TMainForm::UsersPage() {
    return m_users;
}

// An index outside 0 to 4 is ignored; StatusPanelText returns an empty string for one.
void TMainForm::SetStatusPanel(int index, const QString& text) {
    if (index >= 0 && index < 5)
        m_panels[index]->setText(text);
}

QString TMainForm::StatusPanelText(int index) const {
    return index >= 0 && index < 5 ? m_panels[index]->text() : QString();
}

void TMainForm::SetUserNameItems(const QStringList& loginNames, int selected) {
    UserNameCombo->clear();
    UserNameCombo->addItems(loginNames);
    // An index of -1 leaves no item chosen.
    UserNameCombo->setCurrentIndex(selected);
}

TTabExSheet* TMainForm::Sheet(AccountPage page) const {
    for (int i = 0; i < 6; ++i)
        if (pageSpecs[i].page == page)
            return m_sheets[i];
    return nullptr;
}

// Falls back to the Sessions page when the active sheet is none of the six.
AccountPage TMainForm::ActivePage() const {
    for (int i = 0; i < 6; ++i)
        if (m_sheets[i] == m_pageControl->ActivePage())
            return pageSpecs[i].page;
    return AccountPage::TabSheet2;
}

void TMainForm::ShowPage(AccountPage page) {
    m_pageControl->SetActivePage(Sheet(page));
}

void TMainForm::SetPageTabVisible(AccountPage page, bool visible) {
    // The Other Charges page never shows its tab.
    if (page == AccountPage::TabSheet4)
        visible = false;
    Sheet(page)->SetTabVisible(visible);
}

// Actions are searched before widgets for the name AccountControlName gives; null when neither is
// found.
QObject* TMainForm::control(AccountControl which) const {
    const QString name = AccountControlName(which);
    if (auto* action = findChild<QAction*>(name))
        return action;
    return findChild<QWidget*>(name);
}

// Acts on whichever kind control() found; nothing happens for a name that matches neither.
void TMainForm::SetControlEnabled(AccountControl which, bool enabled) {
    QObject* object = control(which);
    if (auto* action = qobject_cast<QAction*>(object))
        action->setEnabled(enabled);
    else if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setEnabled(enabled);
}

void TMainForm::SetControlVisible(AccountControl which, bool visible) {
    QObject* object = control(which);
    if (auto* action = qobject_cast<QAction*>(object))
        action->setVisible(visible);
    else if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setVisible(visible);
}

// For a widget, only a QAbstractButton takes the check state.
void TMainForm::SetControlChecked(AccountControl which, bool checked) {
    QObject* object = control(which);
    if (auto* action = qobject_cast<QAction*>(object))
        action->setChecked(checked);
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setChecked(checked);
}

void TMainForm::SetBusy(bool busy) {
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void TMainForm::CloseWindow() {
    close();
}

// --- commands -------------------------------------------------------------

void TMainForm::LogInCommand() {
    ShowLoginForm();
}

void TMainForm::LogOutCommand() {
    LogOutUser();
}

void TMainForm::OpenSessionCommand() {
    OpenSessionByHand();
}

void TMainForm::CloseSessionCommand() {
    CloseSessionByHand();
}

void TMainForm::PrintCommand() {
    ShowSessionPrintForm();
}

void TMainForm::AccountBillCommand() {
    // Nothing happens unless a user is logged in and Bill() returned a view.
    if (BillView* bill = Bill(); LoggedIn && bill)
        bill->ShowBill();
}

void TMainForm::SettingsCommand() {
    // With the lock-out on, only the administrator reaches the settings; everyone else gets the
    // message.
    if (AdminSettingsLockOut && !IsAdmin) {
        informOnlyAdministrator();
        return;
    }
    ShowSettingsForm();
}

void TMainForm::Loginasadifferentuser1Click() {
    TRACK("Properties", "Loginasadifferentuser1Click");
    LogInCommand();
}

void TMainForm::ToolButton1Click() {
    TRACK("Properties", "ToolButton1Click");
    LogInCommand();
}

void TMainForm::Logout2Click() {
    TRACK("Properties", "Logout2Click");
    LogOutCommand();
}

void TMainForm::ToolButton2Click() {
    TRACK("Properties", "ToolButton2Click");
    LogOutCommand();
}

void TMainForm::Disableautosessionopenclose2Click() {
    TRACK("Properties", "Disableautosessionopenclose2Click");
    ToggleOnlineDetection();
}

void TMainForm::Opensession1Click() {
    TRACK("Properties", "Opensession1Click");
    OpenSessionCommand();
}

void TMainForm::ToolButton3Click() {
    TRACK("Properties", "ToolButton3Click");
    OpenSessionCommand();
}

void TMainForm::CloseSession1Click() {
    TRACK("Properties", "CloseSession1Click");
    CloseSessionCommand();
}

void TMainForm::ToolButton6Click() {
    TRACK("Properties", "ToolButton6Click");
    CloseSessionCommand();
}

void TMainForm::PrintSetup1Click() {
    TRACK("Properties", "PrintSetup1Click");
    RunPrinterSetup();
}

void TMainForm::Printsessioninformation1Click() {
    TRACK("Properties", "Printsessioninformation1Click");
    PrintCommand();
}

void TMainForm::ToolButton12Click() {
    TRACK("Properties", "ToolButton12Click");
    PrintCommand();
}

void TMainForm::Savesessioninfoas1Click() {
    TRACK("Properties", "Savesessioninfoas1Click");
    m_sessions->Savesessioninfoas1Click();
}

void TMainForm::Close1Click() {
    TRACK("Properties", "Close1Click");
    close();
}

void TMainForm::Button1Click() {
    TRACK("Properties", "Button1Click");
    // Saved here as well as in closeEvent.
    WriteSettingsToDatabase();
    close();
}

void TMainForm::CloseandexitWendrel1Click() {
    TRACK("Properties", "CloseandexitWendrel1Click");
    // With PromptOnExit off, the program exits without asking.
    if (PromptOnExit &&
        MessageDlg(QStringLiteral("Are you sure you want to exit Wendrel?, doing so will mean "
                                  "internet sessions will no longer be monitored."),
                   MsgDlgType::Confirmation, mbYes | mbNo) != mbYes)
        return;
    // The session is closed and the application tidied before the program ends; without a
    // MainAppForm the event loop is left with code 0.
    CloseSession();
    CloseAppAndTidy();
    if (MainAppForm)
        MainAppForm->EndProgram();
    else
        QApplication::exit(0);
}

void TMainForm::Accountbill1Click() {
    TRACK("Properties", "Accountbill1Click");
    AccountBillCommand();
}

void TMainForm::ToolButton8Click() {
    TRACK("Properties", "ToolButton8Click");
    AccountBillCommand();
}

void TMainForm::Sessionreports1Click() {
    TRACK("Properties", "Sessionreports1Click");
    // The menu item opens reports only for a logged-in user; ToolButton7Click opens them without
    // that test.
    if (LoggedIn)
        ShowReportForm();
}

void TMainForm::ToolButton7Click() {
    TRACK("Properties", "ToolButton7Click");
    ShowReportForm();
}

void TMainForm::Settings1Click() {
    TRACK("Properties", "Settings1Click");
    SettingsCommand();
}

void TMainForm::ToolButton10Click() {
    TRACK("Properties", "ToolButton10Click");
    SettingsCommand();
}

void TMainForm::HelpIndex1Click() {
    TRACK("Properties", "HelpIndex1Click");
    ShowHelpIndex();
}

void TMainForm::SetupWizard1Click() {
    TRACK("Properties", "SetupWizard1Click");
    // Here the administrator is recognised by the login name, compared in upper case with ADMIN,
    // not by IsAdmin.
    if (AdminSettingsLockOut && LoginName.toUpper() != QLatin1String("ADMIN")) {
        informOnlyAdministrator();
        return;
    }
    ShowWizardForm();
}

void TMainForm::Tipoftheday1Click() {
    TRACK("Properties", "Tipoftheday1Click");
    ShowTipOfTheDayForm();
}

void TMainForm::AboutWendrel1Click() {
    TRACK("Properties", "AboutWendrel1Click");
    ShowAboutForm();
}

void TMainForm::ToolButton11Click() {
    TRACK("Properties", "ToolButton11Click");
    // The topic comes from the active page, so the same button opens different help on each page.
    const QString topic = helpTopic(ActivePage());
    if (!topic.isEmpty())
        ShowHelpTopic(topic);
}

void registerAccountWindow(DialogShow& host) {
    // The registered function creates a new window on each call.
    host.registerMainForm([] { return new TMainForm; });
}
