/*
 * Builds and runs a seven-page setup wizard that creates the administrator's and the first user's
 * accounts, loads one time-zone preset into both, adds reminder alarms and writes the security
 * options. The constructor builds every page into one stacked widget and then sizes the dialog to
 * its font. Each non-spontaneous show resets the fields and refills the preset list. The global
 * WizardPageIndex is the current page: Next checks the page it names before moving on, Back steps
 * down, and on LastPage the Cancel button becomes Finish. Finish stores the admin and then the
 * user, stopping at the first failure, before presets, alarms and settings follow.
 */
#include "Wizard.h"

#include "controls/ImageList.h"
#include "controls/Named.h"
#include "controls/Pictures.h"
#include "controls/TextFit.h"
#include "controls/linklabel.h"
#include "core/Alarms.h"
#include "core/GlobalUnit.h"
#include "core/Periods.h"
#include "core/PresetFile.h"
#include "core/Presets.h"
#include "core/Tariff.h"
#include "core/UserRecords.h"
#include "platform/Clock.h"
#include "platform/Help.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The current page, shared by Next, Back, Cancel and Finish. It is reset to 0 by FormShow, and
// each change is passed straight to ShowWizardPage so that the stacked widget stays in step with
// it.
int WizardPageIndex = 0;

const QString TWizardForm::HelpTopic = QStringLiteral("IDH_setup_wizard");

// The windows' resources live in a static library: register them before use.
static void initWizardResources() {
    // The macro is called from a function at global scope, outside the anonymous namespace below,
    // because Q_INIT_RESOURCE cannot be used inside a namespace.
    Q_INIT_RESOURCE(gui);
}

namespace {

// Shown by Next on both the admin page and the user page.
const char* const PasswordsDiffer = "Passwords do not match, please re-enter.";
// Shown by Next on the user page, and again by Finish if the bill date text comes back empty.
const char* const BillDateInvalid = "Bill date entered is invalid.";
// The address of the maker's page of preset files.
const QString PresetPage = QStringLiteral("www.ostrafel.example/presets");

// SecurityListView's items, in list order, with the settings they show.
struct SecurityOption {
    const char* caption;
    bool* setting;
};
// FormShow and Finish index this array by row number. Its order and count must therefore match the
// rows the constructor adds from it, one row for each entry.
const SecurityOption SecurityOptions[] = {
    {"Disconnect internet connection on exit", &DisconnectOnExit},
    {"Allow wendrel to be exited", &AllowToBeExited},
    {"Disable dial-up access until user login", &DisableDialUp},
    {"Always prompt for user password", &AlwaysPromptPassword},
    {"Don't backup database as a reg file on exit", &DontBackupDatabase},
    {"Prevent system clock tampering", &CheckClockTamper},
};

QLabel* titleLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    // The caption is scaled by a quarter: an 8 point font becomes 10 points.
    f.setPointSizeF(f.pointSizeF() * 1.25);
    label->setFont(f);
    return label;
}

QLabel* textLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLineEdit* passwordEdit(const char* name, QWidget* parent) {
    auto* edit = named(new QLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    return edit;
}

QTreeWidget* presetList(const char* name, const QString& column, QWidget* parent) {
    auto* list = named(new QTreeWidget(parent), name);
    list->setColumnCount(1);
    list->setHeaderLabels({column});
    list->setRootIsDecorated(false);
    // With single selection at most one preset is ever chosen, and Finish loads only the first
    // selected item.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsClickable(false);
    return list;
}

} // namespace

TWizardForm::TWizardForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    initWizardResources();
    setObjectName(QStringLiteral("WizardForm"));
    setWindowTitle(QStringLiteral("Wendrel Setup Wizard"));
    // The help context is kept as a dynamic property on the dialog.
    setProperty("helpContext", HelpContext);

    // FormCreate: the background picture, the currency symbol and the
    // security options.
    BackgroundImage = named(new QLabel(this), "BackgroundImage");
    BackgroundImage->setPixmap(ReadPixmap(QStringLiteral(":/wizard/background.jpg"), "jpeg"));
    BackgroundImage->setScaledContents(true);
    // The picture is lowered so the panel, pages and buttons added after it are drawn over it. Its
    // geometry is set only at the end of the constructor, once FitToFont has fixed the size.
    BackgroundImage->lower();

    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setFixedWidth(108);
    Image1 = named(new QLabel(Panel1), "Image1");
    Image1->setPixmap(ReadPixmap(QStringLiteral(":/wizard/side.png"), "png"));
    Image1->setScaledContents(true);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(Image1);

    PageControl1 = named(new QStackedWidget(this), "PageControl1");
    // The page order gives the indexes that Next's switch checks: 1 is the admin page, 2 the user
    // page, 3 the presets and 4 the alarms.
    PageControl1->addWidget(BuildWelcomePage());
    PageControl1->addWidget(BuildAdminPage());
    PageControl1->addWidget(BuildUserPage());
    PageControl1->addWidget(BuildPresetPage());
    PageControl1->addWidget(BuildAlarmPage());
    PageControl1->addWidget(BuildSecurityPage());
    PageControl1->addWidget(BuildFinishedPage());

    Button2 = named(new QPushButton(QStringLiteral("&Help"), this), "Button2");
    Button5 = named(new QPushButton(QStringLiteral("< &Back"), this), "Button5");
    Button3 = named(new QPushButton(QStringLiteral("&Next >"), this), "Button3");
    Button4 = named(new QPushButton(QStringLiteral("&Cancel"), this), "Button4");
    // With auto-default off, no button becomes the dialog's default when it takes focus, so Enter
    // typed in an edit does not press Next or Cancel.
    for (QPushButton* button : {Button2, Button5, Button3, Button4})
        button->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &TWizardForm::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TWizardForm::Button5Click);
    connect(Button3, &QPushButton::clicked, this, &TWizardForm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TWizardForm::Button4Click);

    auto* top = new QHBoxLayout;
    top->addWidget(Panel1);
    top->addWidget(PageControl1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(Button5);
    buttons->addWidget(Button3);
    buttons->addSpacing(8);
    buttons->addWidget(Button4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // Label26 and SecurityListView are created by the page builders, so these lines must come
    // after the addWidget calls above.
    Label26->setText(Fmt().CurrencyString);
    for (const SecurityOption& option : SecurityOptions)
        SecurityListView->addOption(QLatin1String(option.caption), false);

    // Sizing waits until every child exists, because it measures the pages, the bill date forms
    // and the welcome text.
    FitToFont();
    BackgroundImage->setGeometry(rect());
}

void TWizardForm::FitToFont() {
    // A style sheet's font reaches each widget as it is polished; a widget
    // added below one polished before is not polished with it.
    ensurePolished();
    // Every child is polished before anything is measured, so each size is taken with the font it
    // will be drawn in.
    for (QWidget* child : findChildren<QWidget*>())
        child->ensurePolished();
    // The security options whole, all of them at once.
    SecurityListView->setMinimumSize(WholeRowsSize(SecurityListView));
    // The bill date's period text is set as the account type changes: room
    // for the longest it shows.
    int period = 0;
    for (const char* word : {"week", "month"})
        period = std::max(period, Label22->fontMetrics().horizontalAdvance(
                                      QStringLiteral("of each ") + QLatin1String(word)));
    Label22->setMinimumWidth(period);
    // Two digits in the date and time edits, and a cost limit.
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{DayEdit, MonthEdit, AllowanceTimeHours,
                                                             AllowanceTimeMinutes})
        edit->setFixedWidth(std::max(28, EditWidthFor(edit, QStringLiteral("99"))));
    AllowanceEdit->setFixedWidth(
        std::max(56, EditWidthFor(AllowanceEdit, QStringLiteral("99.99"))));

    // Nested layouts keep what they measured before: they measure anew.
    for (QLayout* nested : findChildren<QLayout*>())
        nested->invalidate();

    // As wide as the widest page needs, the bill date in each of its forms,
    // then as high as the highest needs at the width the pages get; the
    // welcome text whole, without scrolling.
    int width = DesignWidth;
    // Each account type is tried with a date in BillDateYear, and the widest form sets the width.
    // The edit is left in the last type's form; FormShow's AccountComboBoxChange puts back the
    // chosen type before the wizard is seen.
    for (int type = 0; type < int(AccountTypeNames.size()); ++type) {
        BillDateEdit->setAccountType(type, QDate(TBillDateEdit::BillDateYear, 1, 1));
        layout()->activate();
        width = std::max(width, layout()->totalMinimumSize().width());
    }
    // The dialog is resized here so that the page width it yields is known before the text is
    // measured.
    resize(width, DesignHeight);
    layout()->activate();
    const int pageWidth = PageControl1->width();
    QTextDocument welcome;
    welcome.setDefaultFont(Memo1->font());
    welcome.setDocumentMargin(Memo1->document()->documentMargin());
    welcome.setPlainText(Memo1->toPlainText());
    const QMargins around = Memo1->parentWidget()->layout()->contentsMargins();
    // The text width is the page width less the sheet's layout margins and Memo1's frame on both
    // sides. For example, a 400 pixel page with margins of 6 and 0 and no frame leaves 394 pixels.
    welcome.setTextWidth(pageWidth - around.left() - around.right() - 2 * Memo1->frameWidth());
    // The height is rounded up so a fractional last line is never cut off.
    Memo1->setMinimumHeight(int(std::ceil(welcome.size().height())) + 2 * Memo1->frameWidth());
    int pageHeight = 0;
    for (int i = 0; i < PageControl1->count(); ++i)
        pageHeight = std::max(pageHeight, PageHeightForWidth(PageControl1->widget(i), pageWidth));
    PageControl1->setMinimumHeight(pageHeight);
    layout()->activate();
    // The height never falls below DesignHeight, but it grows if the tallest page needs more.
    setFixedSize(width, std::max(DesignHeight, layout()->totalMinimumSize().height()));
}

QWidget* TWizardForm::BuildWelcomePage() {
    auto* sheet = named(new QWidget, "TabSheet1");
    Memo1 = named(new QPlainTextEdit(sheet), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->viewport()->setAutoFillBackground(false);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setPlainText(QStringLiteral(
        "Welcome to the Wendrel setup wizard.\n\n"
        "This wizard helps you set up Wendrel for the first time. It creates the administrator's "
        "account and the account of the first user, sets up the phone charges from a time-zone "
        "preset, adds reminder alarms if you want them and sets the security options.\n\n"
        "Everything can be changed later in the settings and the account window.\n\n"
        "Please press 'Next' to continue."));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(titleLabel(QStringLiteral("Wendrel Setup Wizard"), sheet));
    layout->addWidget(Memo1, 1);
    return sheet;
}

QWidget* TWizardForm::BuildAdminPage() {
    auto* sheet = named(new QWidget, "TabSheet2");
    PasswordText = passwordEdit("PasswordText", sheet);
    ConfirmPasswordText = passwordEdit("ConfirmPasswordText", sheet);
    RadioButton1 =
        named(new QRadioButton(QStringLiteral("Only Admin user can change settings"), sheet),
              "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("Any user can change settings"), sheet),
                         "RadioButton2");
    // The default is that only the admin can change settings; FormShow sets it again on every
    // show.
    RadioButton1->setChecked(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Password"), PasswordText);
    form->addRow(QStringLiteral("Confirm password"), ConfirmPasswordText);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(titleLabel(QStringLiteral("User information - 1"), sheet));
    layout->addWidget(textLabel(
        QStringLiteral("Enter the password of the administrator's account, \"Admin\". The "
                       "administrator sets up the users and can lock the settings."),
        sheet));
    layout->addLayout(form);
    layout->addWidget(RadioButton1);
    layout->addWidget(RadioButton2);
    layout->addStretch(1);
    return sheet;
}

QWidget* TWizardForm::BuildUserPage() {
    auto* sheet = named(new QWidget, "TabSheet3");
    LoginNameText = named(new QLineEdit(sheet), "LoginNameText");
    UserPasswordText = passwordEdit("UserPasswordText", sheet);
    ConfirmUserPasswordText = passwordEdit("ConfirmUserPasswordText", sheet);
    AccountComboBox = named(new QComboBox(sheet), "AccountComboBox");
    AccountComboBox->addItems(AccountTypeNames);
    // activated fires only on a choice the user makes, not on setCurrentIndex, so FormShow calls
    // AccountComboBoxChange itself.
    connect(AccountComboBox, &QComboBox::activated, this, &TWizardForm::AccountComboBoxChange);

    // The bill date edit owns its label and fields and gets their object names; the form's members
    // are only aliases to them.
    BillDateEdit = new TBillDateEdit({"Label29", "Label22", "Label28", "Label30"}, sheet);
    Label29 = BillDateEdit->TitleLabel;
    ComboBox1 = BillDateEdit->ComboBox1;
    Label22 = BillDateEdit->PeriodLabel;
    Label28 = BillDateEdit->DayLabel;
    DayEdit = BillDateEdit->DayEdit;
    Label30 = BillDateEdit->MonthLabel;
    MonthEdit = BillDateEdit->MonthEdit;

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Login name"), LoginNameText);
    form->addRow(QStringLiteral("Password"), UserPasswordText);
    form->addRow(QStringLiteral("Confirm password"), ConfirmUserPasswordText);
    form->addRow(QStringLiteral("Account type"), AccountComboBox);
    form->addRow(Label29, BillDateEdit);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(titleLabel(QStringLiteral("User information - 2"), sheet));
    layout->addWidget(textLabel(
        QStringLiteral("Enter the account of the first user, and when the phone bill comes."),
        sheet));
    layout->addLayout(form);
    layout->addStretch(1);
    return sheet;
}

QWidget* TWizardForm::BuildPresetPage() {
    auto* sheet = named(new QWidget, "TabSheet4");
    PresetListView = presetList("PresetListView", QStringLiteral("Time-zone presets"), sheet);
    PresetListView->header()->setStretchLastSection(false);
    // This width is only a start. FillPresetList sets the column width again from the number of
    // rows and their text.
    PresetListView->setColumnWidth(0, 248);
    LinkLabel1 = named(new TLinkLabel(PresetPage, sheet), "LinkLabel1");
    LinkLabel1->SetLabelType(hmHTTP);
    // A little smaller than the page's text: 11 pixels beside 12 at the
    // default font, and in step with a larger one.
    QFont linkFont = LinkLabel1->font();
    // A font given in points is scaled by eleven twelfths: 12 points becomes 11. A font given in
    // pixels is scaled the same way but never goes below 1 pixel, so a 1 pixel font stays at 1
    // rather than dropping to 0.
    if (linkFont.pointSizeF() > 0)
        linkFont.setPointSizeF(linkFont.pointSizeF() * 11 / 12);
    else
        linkFont.setPixelSize(std::max(1, linkFont.pixelSize() * 11 / 12));
    LinkLabel1->SetFont(linkFont, Qt::blue);

    auto* download = new QHBoxLayout;
    download->addWidget(new QLabel(QStringLiteral("Download time-zones :"), sheet));
    download->addWidget(LinkLabel1);
    download->addStretch(1);
    download->setSpacing(4);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(titleLabel(QStringLiteral("Phone charges"), sheet));
    layout->addWidget(textLabel(QStringLiteral("Choose the time-zone preset of your phone "
                                               "company. It sets the charges of both accounts."),
                                sheet));
    layout->addWidget(PresetListView, 1);
    layout->addLayout(download);
    return sheet;
}

QWidget* TWizardForm::BuildAlarmPage() {
    auto* sheet = named(new QWidget, "TabSheet5");
    TimeOnlineCheck =
        named(new QCheckBox(QStringLiteral("Time online reminder"), sheet), "TimeOnlineCheck");
    Image7 = named(new QFrame(sheet), "Image7");
    Image7->setFrameStyle(QFrame::Box | QFrame::Plain);
    AllowanceTimeHours = named(new TTimeEdit(23, Image7), "AllowanceTimeHours");
    AllowanceTimeMinutes = named(new TTimeEdit(59, Image7), "AllowanceTimeMinutes");
    for (TTimeEdit* edit : {AllowanceTimeHours, AllowanceTimeMinutes}) {
        edit->setFrame(false);
        edit->setFixedWidth(28);
    }
    auto* frameLayout = new QHBoxLayout(Image7);
    frameLayout->setContentsMargins(2, 1, 2, 1);
    frameLayout->setSpacing(0);
    frameLayout->addWidget(AllowanceTimeHours);
    frameLayout->addWidget(new QLabel(QStringLiteral(":"), Image7));
    frameLayout->addWidget(AllowanceTimeMinutes);
    TimeOnlineHangCheck = named(new QCheckBox(QStringLiteral("Hang up phone when reminded"), sheet),
                                "TimeOnlineHangCheck");
    // The hang-up choice is enabled by TimeOnlineCheckClick once the reminder is ticked.
    TimeOnlineHangCheck->setEnabled(false);
    connect(TimeOnlineCheck, &QCheckBox::toggled, this, &TWizardForm::TimeOnlineCheckClick);

    SessionCostCheck =
        named(new QCheckBox(QStringLiteral("Session cost reminder"), sheet), "SessionCostCheck");
    Label26 = named(new QLabel(sheet), "Label26");
    Label26->setTextFormat(Qt::PlainText); // the currency symbol
    // A text longer than 5 characters keeps its first 5, so the stored
    // limit is at most 5 characters long.
    AllowanceEdit = named(new TMoneyEdit(5, 5, sheet), "AllowanceEdit");
    // This design text is what an unticked cost reminder keeps and what Finish passes on as the
    // cost limit.
    AllowanceEdit->setText(QStringLiteral("00.00"));
    AllowanceEdit->setFixedWidth(56);
    SessionCostHangCheck =
        named(new QCheckBox(QStringLiteral("Hang up phone when reminded"), sheet),
              "SessionCostHangCheck");
    // The hang-up choice is enabled together with the cost edit, by SessionCostCheckClick.
    SessionCostHangCheck->setEnabled(false);
    connect(SessionCostCheck, &QCheckBox::toggled, this, &TWizardForm::SessionCostCheckClick);

    auto* timeRow = new QHBoxLayout;
    timeRow->addSpacing(20);
    timeRow->addWidget(Image7);
    timeRow->addWidget(new QLabel(QStringLiteral("(hours : mins)"), sheet));
    timeRow->addStretch(1);
    auto* costRow = new QHBoxLayout;
    costRow->addSpacing(20);
    costRow->addWidget(Label26);
    costRow->addWidget(AllowanceEdit);
    costRow->addStretch(1);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(titleLabel(QStringLiteral("Online alarms"), sheet));
    layout->addWidget(TimeOnlineCheck);
    layout->addLayout(timeRow);
    layout->addWidget(TimeOnlineHangCheck);
    layout->addSpacing(6);
    layout->addWidget(SessionCostCheck);
    layout->addLayout(costRow);
    layout->addWidget(SessionCostHangCheck);
    layout->addStretch(1);
    layout->addWidget(textLabel(
        QStringLiteral("Note : More advanced alarms can be added at a later date."), sheet));
    return sheet;
}

QWidget* TWizardForm::BuildSecurityPage() {
    auto* sheet = named(new QWidget, "TabSheet6");
    SecurityListView =
        named(new TOptionList(QStringLiteral("Security Options"), sheet), "SecurityListView");
    // ImageList1 is the option list's own image list, kept under this name.
    ImageList1 = SecurityListView->Images();
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(titleLabel(QStringLiteral("Security Options"), sheet));
    layout->addWidget(textLabel(QStringLiteral("Click an option to turn it on or off."), sheet));
    layout->addWidget(SecurityListView, 1);
    return sheet;
}

QWidget* TWizardForm::BuildFinishedPage() {
    auto* sheet = named(new QWidget, "TabSheet7");
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(titleLabel(QStringLiteral("Setup wizard finished!"), sheet));
    layout->addWidget(textLabel(
        QStringLiteral("Wendrel now has everything it needs to time and price your sessions."),
        sheet));
    layout->addWidget(
        textLabel(QStringLiteral("If you have entered any information incorrectly, press the "
                                 "'Back' button. When done press 'Finish'."),
                  sheet));
    layout->addStretch(1);
    return sheet;
}

void TWizardForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, one sent by the window system such as a restore, skips the reset so that
    // anything already typed survives it.
    if (event->spontaneous())
        return;
    FormShow();
    FillPresetList();
}

void TWizardForm::FormShow() {
    TRACK("Wizard", "FormShow");
    WizardPageIndex = 0;
    RadioButton1->setChecked(true);
    for (QLineEdit* edit : {PasswordText, ConfirmPasswordText, LoginNameText, UserPasswordText,
                            ConfirmUserPasswordText})
        edit->clear();
    // Index 1 is the account type chosen by default. The bill date form is refreshed to match it.
    AccountComboBox->setCurrentIndex(1);
    AccountComboBoxChange();
    ShowWizardPage(0);
    // The rows are ticked from the current global settings, row i from SecurityOptions[i].
    for (int i = 0; i < SecurityListView->topLevelItemCount(); ++i)
        SecurityListView->setTicked(i, *SecurityOptions[i].setting);
}

void TWizardForm::FillPresetList() {
    TRACK("Wizard", "FormActivate");
    PresetListView->clear();
    // Listed sorted by name, without regard to case.
    for (const QString& name : ListTimeZonePresets())
        new QTreeWidgetItem(PresetListView, {name});
    // Narrower beside a scroll bar; wider where a larger font needs it.
    PresetListView->setColumnWidth(
        0, std::max(PresetListView->topLevelItemCount() > 6 ? 230 : 248,
                    static_cast<QAbstractItemView*>(PresetListView)->sizeHintForColumn(0)));
    PresetListView->clearSelection();
    // No preset is chosen at the start, so Next on page 3 warns unless the user picks one.
    PresetListView->setCurrentItem(nullptr);
}

void TWizardForm::ShowWizardPage(int Page) {
    // Both buttons are enabled first and then disabled for the edge pages. Because of this, Back
    // can turn Finish back into Cancel.
    Button5->setEnabled(true);
    Button3->setEnabled(true);
    Button4->setText(QStringLiteral("&Cancel"));
    PageControl1->setCurrentIndex(Page);
    if (Page == 0)
        Button5->setEnabled(false);
    if (Page == LastPage) {
        Button3->setEnabled(false);
        Button4->setText(QStringLiteral("&Finish"));
    }
}

void TWizardForm::Button5Click() {
    // The guard keeps the index from going below 0 if Back is reached on the first page.
    if (WizardPageIndex > 0)
        --WizardPageIndex;
    ShowWizardPage(WizardPageIndex);
}

void TWizardForm::Button3Click() {
    TRACK("Wizard", "Button3Click");
    bool valid = true;
    // Pages 0, 5 and 6 have nothing to check, so they always move on.
    switch (WizardPageIndex) {
    case 1:
        if (PasswordText->text() != ConfirmPasswordText->text()) {
            MessageDlg(PasswordsDiffer, MsgDlgType::Information, mbOK);
            valid = false;
        }
        break;
    case 2: {
        // Each failing check shows its own message, so up to three can appear in a row before the
        // page stays put.
        if (UserPasswordText->text() != ConfirmUserPasswordText->text()) {
            MessageDlg(PasswordsDiffer, MsgDlgType::Information, mbOK);
            valid = false;
        }
        if (LoginNameText->text().isEmpty()) {
            MessageDlg(QStringLiteral("You must enter a login name."), MsgDlgType::Information,
                       mbOK);
            valid = false;
        }
        // The choice is the wizard's own until Finish: the logged-in user's
        // account type stays as it is.
        if (!BillDateEdit->isValid()) {
            MessageDlg(BillDateInvalid, MsgDlgType::Warning, mbOK);
            valid = false;
        }
        break;
    }
    case 3:
        // This is only a warning: valid stays true and the wizard goes on without a preset.
        if (PresetListView->selectedItems().isEmpty())
            MessageDlg(QStringLiteral("You have not chosen any timezone presets, you will need "
                                      "to manually define them if your phone company was'nt in "
                                      "the list."),
                       MsgDlgType::Information, mbOK);
        break;
    case 4:
        // Next may be pressed by its shortcut with the caret still in an
        // edit: the edits are made whole first, so "0" or an empty edit can
        // never pass as a limit of nothing.
        AllowanceTimeHoursExit();
        AllowanceTimeMinutesExit();
        // An unticked cost reminder keeps its design text: the time
        // reminder stores that text as its cost limit.
        if (SessionCostCheck->isChecked())
            AllowanceEditExit();
        if (TimeOnlineCheck->isChecked() && AllowanceTimeHours->text() == QLatin1String("00") &&
            AllowanceTimeMinutes->text() == QLatin1String("00")) {
            MessageDlg(QStringLiteral("00:00 is an invalid online time limit."),
                       MsgDlgType::Information, mbOK);
            valid = false;
        }
        // Any text that reads as zero, such as the design text "00.00", blocks the page while the
        // cost reminder is ticked.
        if (SessionCostCheck->isChecked() && SafeStrToFloat(AllowanceEdit->text()) == 0) {
            MessageDlg(QStringLiteral("0 is an invalid session cost limit."),
                       MsgDlgType::Information, mbOK);
            valid = false;
        }
        break;
    default:
        break;
    }
    // Next never moves past LastPage; the button is disabled there anyway.
    if (valid && WizardPageIndex != LastPage) {
        ++WizardPageIndex;
        ShowWizardPage(WizardPageIndex);
    }
}

void TWizardForm::Button4Click() {
    TRACK("Wizard", "Button4Click");
    // On the last page this button reads Finish.
    if (WizardPageIndex == LastPage) {
        Finish();
        return;
    }
    // With no users stored yet the wizard cannot be skipped. OK goes back to the wizard, while
    // Cancel closes it and asks for the main window to close as well.
    if (NumberOfUsers == 0) {
        const int answer = MessageDlg(
            QStringLiteral("You have to complete the setup wizard when you first run "
                           "Wendrel.\rTo continue with the setup wizard press OK, else press "
                           "Cancel."),
            MsgDlgType::Warning, mbOK | mbCancel);
        if (answer == mbCancel) {
            CloseWizard();
            emit mainWindowCloseRequested();
        }
        return;
    }
    // From the welcome page the wizard closes without asking.
    if (WizardPageIndex == 0) {
        CloseWizard();
        return;
    }
    if (MessageDlg(QStringLiteral("You haven't completed the setup wizard. Are you sure you want "
                                  "to quit?"),
                   MsgDlgType::Confirmation, mbYes | mbNo) == mbYes)
        CloseWizard();
}

void TWizardForm::Button2Click() {
    emit helpRequested(HelpTopic);
    ShowHelpTopic(HelpTopic);
}

// Esc comes here, so it behaves exactly as the Cancel or Finish button would on the current page.
void TWizardForm::reject() {
    Button4Click();
}

void TWizardForm::CloseWizard() {
    hide();
    // Not reject(): that is the Esc key, which is the Cancel button.
    QDialog::done(QDialog::Accepted);
}

void TWizardForm::AccountComboBoxChange() {
    // The bill date form is set up with today's date for the chosen type.
    BillDateEdit->setAccountType(AccountComboBox->currentIndex(), TheClock().Today());
}

void TWizardForm::TimeOnlineCheckClick() {
    const bool on = TimeOnlineCheck->isChecked();
    // The time fields and the hang-up choice follow the tick, on and off together.
    for (QWidget* w : std::initializer_list<QWidget*>{Image7, TimeOnlineHangCheck,
                                                      AllowanceTimeHours, AllowanceTimeMinutes})
        w->setEnabled(on);
}

void TWizardForm::SessionCostCheckClick() {
    const bool on = SessionCostCheck->isChecked();
    SessionCostHangCheck->setEnabled(on);
    AllowanceEdit->setEnabled(on);
}

void TWizardForm::AllowanceTimeMinutesExit() {
    AllowanceTimeMinutes->normalise();
}

void TWizardForm::AllowanceTimeHoursExit() {
    AllowanceTimeHours->normalise();
}

void TWizardForm::AllowanceEditExit() {
    // "%5.4f"; the edit then cuts it to 5 characters.
    AllowanceEdit->reformat();
}

void TWizardForm::Finish() {
    TRACK("Wizard", "Button4Click");
    const int accountType = AccountComboBox->currentIndex();
    const QString billDate = BillDateEdit->billDate();
    // A bad bill date stops Finish before any account is written, so nothing is half stored.
    if (billDate.isEmpty()) {
        MessageDlg(BillDateInvalid, MsgDlgType::Warning, mbOK);
        return;
    }

    // A user that could not be stored stops Finish: going on would give the
    // first user the administrator's number, or write the new user's preset
    // and alarms into somebody else's account.
    TUserInfo admin;
    admin.LoginName = QStringLiteral("Admin");
    admin.RealName = QStringLiteral("Admin");
    admin.Password = PasswordText->text();
    // An index outside the list gives QStringList::value's empty string as the account type. The
    // user is given the same type.
    admin.AccountType = AccountTypeNames.value(accountType);
    admin.BillDate = billDate;
    admin.Restrictions = 0;
    admin.UserNumber = 1;
    // When users already exist, the admin, number 1, is edited in place rather than added again.
    admin.IsEdit = NumberOfUsers != 0;
    try {
        AddEditUser(admin);
    } catch (const RegistryError&) {
        MessageDlg(QStringLiteral("An error has occured creating the Admin account!"),
                   MsgDlgType::Error, mbOK);
        return;
    }

    // The lock-out setting is written only after the admin has been stored.
    AdminSettingsLockOut = RadioButton1->isChecked();

    TUserInfo user;
    user.LoginName = LoginNameText->text();
    user.RealName = LoginNameText->text();
    user.Password = UserPasswordText->text();
    user.AccountType = admin.AccountType;
    user.BillDate = billDate;
    user.Restrictions = 2; // "Disable user editing"
    // The new user is stored with UserNumber 0 and IsEdit false; its number is read back from
    // NumberOfUsers just after the add.
    user.UserNumber = 0;
    user.IsEdit = false;
    try {
        AddEditUser(user);
    } catch (const RegistryError&) {
        MessageDlg(QStringLiteral("An error has occured creating the User account!"),
                   MsgDlgType::Error, mbOK);
        return;
    }
    const int newUser = NumberOfUsers;

    const QList<QTreeWidgetItem*> chosen = PresetListView->selectedItems();
    if (!chosen.isEmpty()) {
        // The file name is the list caption followed by the preset extension.
        const QString fileName = chosen.first()->text(0) + PresetExtension;
        // Both users in one load: a file that is refused is told once.
        LoadTimeZonePresets(fileName, {1, newUser});
    }

    // The time limit is in minutes: 1 hour and 30 minutes gives 90.
    const int timeLimit = AllowanceTimeMinutes->value() + 60 * AllowanceTimeHours->value();
    const QString costLimit = AllowanceEdit->text();
    // The admin, user 1, gets the same reminders as the new user.
    WriteReminderAlarms(1, timeLimit, costLimit);
    WriteReminderAlarms(newUser, timeLimit, costLimit);

    // The settings are written back by row, in the order of SecurityOptions.
    for (int i = 0; i < SecurityListView->topLevelItemCount(); ++i)
        *SecurityOptions[i].setting = SecurityListView->isTicked(i);

    // The alarm list is refreshed only when a user is logged in.
    if (LoggedIn)
        UpdateAlarmsList();

    CloseWizard();
    PreviousUser = 1;

    // Without a login the login form follows; otherwise the main form is shown.
    if (!LoggedIn)
        ShowLoginForm();
    else
        ShowMainForm();
}

void TWizardForm::WriteReminderAlarms(int UserNumber, int TimeLimit, const QString& CostLimit) {
    struct Reminder {
        QCheckBox* check;
        QCheckBox* hangUp;
        TAlarmType alarmType;
    };
    const Reminder reminders[] = {{TimeOnlineCheck, TimeOnlineHangCheck, atSessionTime},
                                  {SessionCostCheck, SessionCostHangCheck, atSessionCost}};
    // Unticked reminders are skipped, so each user gets at most two alarms here: one for time
    // online and one for session cost.
    for (const Reminder& reminder : reminders) {
        if (!reminder.check->isChecked())
            continue;
        AlarmValues alarm;
        alarm.UseTimeZone = 0;
        alarm.Days = 255;
        alarm.StartTime = 0;
        alarm.EndTime = 0;
        alarm.AlarmType = reminder.alarmType;
        alarm.HangUpPhone = reminder.hangUp->isChecked() ? 1 : 0;
        // Both alarm types carry both limits; alarmType decides which one applies.
        alarm.AllowanceTime = TimeLimit;
        alarm.TotalCost = CostLimit;
        // The shipped warning sound in the program's folder.
        alarm.AlarmWaveFile = AppDirectory + QStringLiteral("Uh oh.wav");
        AppendAlarm(UserNumber, alarm);
    }
}
