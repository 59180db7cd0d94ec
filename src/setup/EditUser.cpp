/*
 * Collects an account's login name, real name, password, account type, bill date and restriction
 * ticks on two tabbed pages, and stores them as a new user or over an existing one. The opener's
 * caption decides the mode, and UserNumber picks the user for an edit. Each showing resets the
 * page and, for an add, the default restrictions. OK validates in stages, refusing while a session
 * is open, then stores the user and recomputes the account period, the lists and the totals before
 * closing. Restriction ticks map one to one onto the bits of an integer mask.
 */
#include "EditUser.h"

#include "controls/BillDateEdit.h"
#include "controls/Named.h"
#include "controls/OptionList.h"
#include "core/Alarms.h"
#include "core/Extended.h"
#include "core/Periods.h"
#include "core/Programs.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "core/Totals.h"
#include "core/UserRecords.h"
#include "core/Users.h"
#include "platform/Clock.h"
#include "platform/Help.h"
#include "platform/MessageLayer.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

const QString TEditUserForm::HelpTopic = QStringLiteral("IDH_users");

namespace {

const QString AddCaption = QStringLiteral("Add new user");
const QString EditCaption = QStringLiteral("Edit user");

// Order matters: item i of the restrictions list stands for bit i of the mask, so "Disable user
// editing" is bit 1 (value 2), and reordering would change what every stored mask means.
const char* const RestrictionNames[] = {
    "Disable timezone editing", "Disable user editing",
    "Disable alarm editing",    "Disable logon outside of timezones",
    "Disable session editing",  "Disable session programs editing",
};

// Shows the notice and returns true while a session is open, so callers need only return;
// otherwise returns false without a message.
bool refuseWhileSessionOpen() {
    if (!SessionOpen)
        return false;
    MessageDlg(QStringLiteral("You cannot edit users while a session is open."),
               MsgDlgType::Information, mbOK);
    return true;
}

// Another user (not Self) whose login name is Name, compared without case;
// 0 when there is none. "Admin" belongs to user 1 whatever is stored.
int UserWithLoginName(const QString& Name, int Self) {
    // When adding, Self is -1, so a new user called "admin" in any case clashes with user 1.
    if (Self != 1 && Name.compare(QLatin1String("Admin"), Qt::CaseInsensitive) == 0)
        return 1;
    // Position user - 1 in the list holds user number user, and the first match wins: with Self 3
    // and user 2 named "bob", the name "Bob" yields 2.
    const QStringList names = LoginNames();
    for (int user = 1; user <= names.size(); ++user)
        if (user != Self && names[user - 1].compare(Name, Qt::CaseInsensitive) == 0)
            return user;
    return 0;
}

} // namespace

TEditUserForm::TEditUserForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EditUserForm"));
    setProperty("helpContext", HelpContext);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    TabSheet1 = BuildIdentificationPage();
    TabSheet2 = BuildRestrictionsPage();
    PageControl1->addTab(TabSheet1, QStringLiteral("Identification"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Restrictions"));
    layout->addWidget(PageControl1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = named(new QPushButton(QStringLiteral("&OK"), this), "Button1");
    // Enter in any edit presses OK.
    Button1->setDefault(true);
    buttons->addWidget(Button1);
    Button2 = named(new QPushButton(QStringLiteral("&Cancel"), this), "Button2");
    buttons->addWidget(Button2);
    Button3 = named(new QPushButton(QStringLiteral("&Help"), this), "Button3");
    buttons->addWidget(Button3);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TEditUserForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TEditUserForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TEditUserForm::Button3Click);

    // FormCreate: the six restrictions, item i standing for bit i.
    for (const char* name : RestrictionNames)
        RestrictionsListView->addOption(QLatin1String(name));
}

QWidget* TEditUserForm::BuildIdentificationPage() {
    auto* sheet = named(new QWidget, "TabSheet1");
    auto* form = new QFormLayout(sheet);
    const auto edit = [sheet](const char* name) { return named(new QLineEdit(sheet), name); };
    Label1 = named(new QLabel(QStringLiteral("Login name"), sheet), "Label1");
    LoginNameText = edit("LoginNameText");
    form->addRow(Label1, LoginNameText);
    Label2 = named(new QLabel(QStringLiteral("Real name"), sheet), "Label2");
    RealNameText = edit("RealNameText");
    form->addRow(Label2, RealNameText);
    Label3 = named(new QLabel(QStringLiteral("Password"), sheet), "Label3");
    PasswordText = edit("PasswordText");
    PasswordText->setEchoMode(QLineEdit::Password);
    PasswordText->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    form->addRow(Label3, PasswordText);
    Label4 = named(new QLabel(QStringLiteral("Confirm password"), sheet), "Label4");
    ConfirmPasswordText = edit("ConfirmPasswordText");
    ConfirmPasswordText->setEchoMode(QLineEdit::Password);
    ConfirmPasswordText->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    form->addRow(Label4, ConfirmPasswordText);
    Label5 = named(new QLabel(QStringLiteral("Account type"), sheet), "Label5");
    AccountComboBox = named(new QComboBox(sheet), "AccountComboBox");
    // The order of AccountTypeNames fixes the index that AccountComboBoxChange passes to the bill
    // date edit.
    AccountComboBox->addItems(AccountTypeNames);
    form->addRow(Label5, AccountComboBox);
    // activated fires only on a user's choice, so filling the box or setting its index from code
    // does not reset the bill date.
    connect(AccountComboBox, &QComboBox::activated, this, &TEditUserForm::AccountComboBoxChange);

    // The bill date edit builds its own labels and edits under the names given; the fields below
    // only alias those parts.
    BillDateEdit =
        named(new TBillDateEdit({"Label7", "Label8", "Label9", "Label10"}, sheet), "BillDateEdit");
    Label7 = BillDateEdit->TitleLabel;
    ComboBox1 = BillDateEdit->ComboBox1;
    Label8 = BillDateEdit->PeriodLabel;
    Label9 = BillDateEdit->DayLabel;
    DayEdit = BillDateEdit->DayEdit;
    Label10 = BillDateEdit->MonthLabel;
    MonthEdit = BillDateEdit->MonthEdit;
    form->addRow(Label7, BillDateEdit);
    return sheet;
}

QWidget* TEditUserForm::BuildRestrictionsPage() {
    auto* sheet = named(new QWidget, "TabSheet2");
    auto* layout = new QVBoxLayout(sheet);
    Label6 = named(new QLabel(QStringLiteral("Set the options to restrict the actions of this "
                                             "user. "),
                              sheet),
                   "Label6");
    Label6->setWordWrap(true);
    layout->addWidget(Label6);
    RestrictionsListView =
        named(new TOptionList(QStringLiteral("User security restrictions"), sheet),
              "RestrictionsListView");
    RestrictionsListView->setColumnWidth(0, 192);
    layout->addWidget(RestrictionsListView, 1);
    return sheet;
}

void TEditUserForm::SetRestrictionMask(int Mask) {
    // Bits beyond the item count are ignored; Mask 5 (binary 101) ticks items 0 and 2, timezone
    // and alarm editing.
    for (int i = 0; i < RestrictionsListView->topLevelItemCount(); ++i)
        RestrictionsListView->setTicked(i, (Mask & (1 << i)) != 0);
}

int TEditUserForm::RestrictionMask() const {
    // The inverse of SetRestrictionMask, and only bits 0 to item count - 1 can be set: ticking
    // items 1 and 3 gives 2 + 8 = 10.
    int mask = 0;
    for (int i = 0; i < RestrictionsListView->topLevelItemCount(); ++i)
        if (RestrictionsListView->isTicked(i))
            mask |= 1 << i;
    return mask;
}

void TEditUserForm::SetBillDate(const QString& BillDate) {
    BillDateEdit->showBillDate(BillDate);
}

bool TEditUserForm::EditsAdministrator() const {
    // The caption test keeps an add from counting whatever UserNumber holds.
    return windowTitle() == EditCaption && UserNumber == 1;
}

void TEditUserForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once per showing: a message box of OK must not put the defaults back.
    if (!event->spontaneous())
        FormActivate();
}

void TEditUserForm::FormActivate() {
    // Each showing starts on the Identification page.
    PageControl1->setCurrentIndex(0);
    // Only an add sets a default mask; an edit keeps the ticks the opener loaded.
    if (windowTitle() == AddCaption)
        SetRestrictionMask(2); // a new user may not edit users
    const bool admin = EditsAdministrator();
    // Every item is set with the administrator flag either way, so a form reused for another user
    // is not left marked.
    for (int i = 0; i < RestrictionsListView->topLevelItemCount(); ++i)
        RestrictionsListView->setCut(i, admin);
    // The administrator's names cannot be typed over here, yet Button1Click still reads and stores
    // them.
    LoginNameText->setEnabled(!admin);
    RealNameText->setEnabled(!admin);
}

void TEditUserForm::AccountComboBoxChange() {
    // Passes the chosen account type's index together with today's date from the program clock.
    BillDateEdit->setAccountType(AccountComboBox->currentIndex(), TheClock().Today());
}

void TEditUserForm::Button1Click() {
    TRACK("EditUser", "Button1Click");
    // Users are not changed while a session is open; one may have opened
    // since the dialog did.
    if (refuseWhileSessionOpen())
        return;
    // Both checks run before returning, so an empty name and mismatched passwords give two
    // messages in turn.
    bool valid = true;
    if (LoginNameText->text().isEmpty()) {
        MessageDlg(QStringLiteral("You must enter a login name."), MsgDlgType::Information, mbOK);
        valid = false;
    }
    if (PasswordText->text() != ConfirmPasswordText->text()) {
        MessageDlg(QStringLiteral("Passwords do not match, please re-enter."), MsgDlgType::Warning,
                   mbOK);
        valid = false;
    }
    if (!valid)
        return;

    // The caption, not UserNumber, picks the mode; an add uses number -1, which matches no user
    // below.
    const bool editing = windowTitle() == EditCaption;
    const int number = editing ? UserNumber : -1;
    // An edit whose user number lies outside 1..NumberOfUsers stores nothing and shows no message,
    // and the dialog stays open.
    if (editing && (number < 1 || number > NumberOfUsers))
        return;
    // Log-in finds a user by name: two of one name would hide the second.
    if (UserWithLoginName(LoginNameText->text(), number) != 0) {
        MessageDlg(QStringLiteral("The login name ") + LoginNameText->text() +
                       QStringLiteral(" is already used by another user. Please choose another "
                                      "login name."),
                   MsgDlgType::Information, mbOK);
        return;
    }
    // The administrator is never restricted.
    const int mask = number == 1 ? 0 : RestrictionMask();

    TUserInfo info;
    info.LoginName = LoginNameText->text();
    info.RealName = RealNameText->text();
    info.Password = PasswordText->text();
    info.AccountType = AccountComboBox->currentText();
    info.Restrictions = mask;
    info.BillDate = BillDateEdit->billDate();
    // billDate gives an empty string for a date it cannot accept; this test comes after the
    // duplicate-name test, so only a unique name reaches it.
    if (info.BillDate.isEmpty()) {
        MessageDlg(QStringLiteral("Bill date entered is invalid."), MsgDlgType::Warning, mbOK);
        return;
    }
    info.IsEdit = editing;
    info.UserNumber = number;

    // Only an add asks whether to copy the administrator's set-up; an edit never copies.
    bool copyAdmin = false;
    if (!editing) {
        copyAdmin = MessageDlg(QStringLiteral("Would you like to copy the timezones, alarms etc. "
                                              "from the admin account to this new account?."),
                               MsgDlgType::Confirmation, mbYes | mbNo) == mbYes;
        // A session can open while the question is on screen, so the session check is repeated
        // after the answer.
        if (refuseWhileSessionOpen())
            return;
    }

    // The user and the copy of the administrator's set-up are stored
    // together or not at all.
    StoreUser(info, copyAdmin);
    // Only what was stored restricts the running program.
    if (number == CurrentUser)
        Restrictions = mask;

    // The start date comes first since the end date is derived from it, and the totals are
    // computed last over both.
    AccountStartDate = CalculateAccountStartDate();
    AccountEndDate = CalculateEndAccountDate(AccountStartDate);
    UpdateUsersList();
    CheckRestrictions();
    FillAccountComboBox();
    UpdateTimeZoneList();
    UpdateAlarmsList();
    UpdateSessionInfoList();
    UpdateProgramsList();
    CalculateAccountTotals(AccountStartDate, AccountEndDate);
    // Closes only after storing and refreshing; every earlier return leaves the dialog open with
    // its entries intact.
    accept();
}

void TEditUserForm::Button2Click() {
    reject();
}

void TEditUserForm::Button3Click() {
    ShowHelpTopic(HelpTopic);
}
