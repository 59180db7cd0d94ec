/*
 * Builds the bill window in code (a period list, three read-only figure boxes, the bill-date
 * control, OK and Print) and registers it as BillForm and as the core's bill view. Each show made
 * by the program refills the period list, selecting its last item when there are two or more, and
 * shows that period's figures, then loads the user's stored bill date. A period's figures are
 * computed by the core into shared account totals, copied out, and the totals put back to the
 * current period. A changed bill date is stored at once and the account period recalculated.
 */
#include "Bill.h"

#include "controls/AppIcon.h"
#include "controls/BillDateEdit.h"
#include "controls/PeriodCombo.h"
#include "core/Dialogs.h"
#include "core/Extended.h"
#include "core/Periods.h"
#include "core/State.h"
#include "core/Totals.h"
#include "core/UserRecords.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Points to the form from its construction; the destructor clears it only if it still names that
// form.
TBillForm* BillForm = nullptr;

namespace {

QString periodWord() {
    // AccountType 1, 2 and 3 give month, quarter and year; every other value gives week.
    switch (AccountType) {
    case 1:
        return QStringLiteral("month");
    case 2:
        return QStringLiteral("quarter");
    case 3:
        return QStringLiteral("year");
    default:
        return QStringLiteral("week");
    }
}

QLineEdit* statisticEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    // The base takes the palette's button brush, so the read-only figures do not look like input.
    QPalette palette = edit->palette();
    palette.setBrush(QPalette::Base, palette.brush(QPalette::Button));
    edit->setPalette(palette);
    return edit;
}

} // namespace

TBillForm::TBillForm(QWidget* parent) : QDialog(parent) {
    TRACK("Bill", "FormCreate");
    setObjectName(QStringLiteral("BillForm"));
    setWindowTitle(QStringLiteral("Account bill"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Image3 = new QLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setPixmap(ResourcePng(QStringLiteral(":/icons/wendrel-32.png")));
    Image3->setAlignment(Qt::AlignTop);
    top->addWidget(Image3);
    auto* texts = new QVBoxLayout;
    Label1 = new QLabel(QStringLiteral("You have reached the end of your account period."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    // Shown only by ShowEndOfPeriodBill, and hidden again only by SaveBillDate.
    Label1->hide();
    texts->addWidget(Label1);
    // The placeholder stays until AccountComboBoxClick runs while someone is logged in.
    Label2 = new QLabel(QStringLiteral("Statistics for this xxxxxx are shown below :"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    texts->addWidget(Label2);
    AccountComboBox = new QComboBox(this);
    AccountComboBox->setObjectName(QStringLiteral("AccountComboBox"));
    // Decades of periods: their texts are made as they are shown.
    UseAccountPeriodModel(AccountComboBox);
    texts->addWidget(AccountComboBox);
    top->addLayout(texts, 1);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    // Pointers into the members, so one loop creates rows 0 to 2 and leaves row 3 for the bill
    // date.
    const struct {
        QLabel** label;
        const char* labelName;
        const char* caption;
        QLineEdit** edit;
        const char* editName;
    } rows[] = {
        {&Label6, "Label6", "Number of connections :", &ConnectionsText, "ConnectionsText"},
        {&Label3, "Label3", "Total time online :", &OnlineText, "OnlineText"},
        {&Label4, "Label4", "Total cost :", &CostText, "CostText"},
    };
    int row = 0;
    for (const auto& r : rows) {
        *r.label = new QLabel(QLatin1String(r.caption), this);
        (*r.label)->setObjectName(QLatin1String(r.labelName));
        *r.edit = statisticEdit(r.editName, this);
        grid->addWidget(*r.label, row, 0);
        grid->addWidget(*r.edit, row, 1);
        ++row;
    }
    BillDate = new TBillDateEdit({"Label7", "Label8", "Label9", "Label10"}, this);
    BillDate->setTitleFollowsType(false);
    BillDate->TitleLabel->setText(QStringLiteral("Bill date :"));
    grid->addWidget(BillDate->TitleLabel, row, 0);
    grid->addWidget(BillDate, row, 1);
    layout->addLayout(grid);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button2 = new QPushButton(QStringLiteral("&Print"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QPushButton* button : {Button2, Button1}) {
        // With no auto-default button, Enter pressed in the day or month edit presses neither.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // The design size, or more where the desktop's font needs it.
    setFixedSize(sizeHint().expandedTo(QSize(316, 243)));

    // activated comes only from the user; after changes made by code, FillPeriods calls the
    // handler itself.
    connect(AccountComboBox, &QComboBox::activated, this, [this] { AccountComboBoxClick(); });
    connect(BillDate, &TBillDateEdit::dayChosen, this, [this] { ComboBox1Click(); });
    // Either edit left: the day and the month are saved together.
    connect(BillDate, &TBillDateEdit::dateExited, this, [this] { DayEditExit(); });
    connect(BillDate->DayEdit, &QLineEdit::textChanged, this, [this] { MonthEditChange(); });
    connect(BillDate->MonthEdit, &QLineEdit::textChanged, this, [this] { MonthEditChange(); });
    // Installed after the control's own filter, so it runs before it.
    BillDate->DayEdit->installEventFilter(this);
    BillDate->MonthEdit->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    BillForm = this;
    setBillView(this);
}

TBillForm::~TBillForm() {
    // Each registration is cleared only while it still names this form, so another form registered
    // meanwhile stays.
    if (Bill() == this)
        setBillView(nullptr);
    if (BillForm == this)
        BillForm = nullptr;
}

bool TBillForm::IsBillVisible() const {
    return isVisible();
}

void TBillForm::ShowBill() {
    // Modal; returns once OK, Esc or the close button ends it, and its result is not used.
    exec();
}

void TBillForm::ShowEndOfPeriodBill() {
    // Label1 stays shown after this returns, so a later ShowBill shows it too until a bill date is
    // saved.
    Label1->show();
    exec();
}

void TBillForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as on restoring a minimised window; the
    // refill runs only for those that show and exec send.
    if (!event->spontaneous())
        FormShow();
}

void TBillForm::FormShow() {
    TRACK("Bill", "FormShow");
    FillPeriods();

    const QString billDate = ReadBillDate(CurrentUser);
    BillDate->setAccountType(AccountType, TheClock().Today());
    // A bill date that is no date shows today's day and month.
    BillDate->showBillDate(billDate);
    constexpr int DisableTimeZoneEditing = 1;
    // Editable for an admin, or when bit 1 of Restrictions is clear.
    BillDate->setEditable(IsAdmin || !(Restrictions & DisableTimeZoneEditing));
    // Sized again, as the period list's minimum width may have grown.
    setFixedSize(sizeHint().expandedTo(QSize(316, 243)));
}

void TBillForm::FillPeriods() {
    const AccountPeriodItemList items = FillAccountPeriods();
    // Example: eight periods select index 7, the last; with fewer than two, index −1 selects none.
    SetAccountPeriodItems(AccountComboBox, items, items.count() >= 2 ? int(items.count()) - 1 : -1);
    // As wide as its widest item, as it was sized when measuring them all.
    AccountComboBox->setMinimumWidth(AccountPeriodComboWidth(AccountComboBox, items));
    AccountComboBoxClick();
}

void TBillForm::AccountComboBoxClick() {
    // Logged out, the boxes and Label2 keep what they showed.
    if (!LoggedIn)
        return;
    QDate start, end;
    AccountPeriodRange(AccountComboBox->currentIndex(), AccountComboBox->count(), start, end);
    // The core computes into shared totals, AccountSessions, AccountTimeOnline and AccountCost,
    // which are read back at once.
    CalculateAccountTotals(DateToStr(start), DateToStr(end));
    ConnectionsText->setText(QString::number(AccountSessions));
    OnlineText->setText(OnlineIntegerToString(AccountTimeOnline));
    CostText->setText(FormatCurrency(AccountCost));
    Label2->setText(QStringLiteral("Statistics for this ") + periodWord() +
                    QStringLiteral(" are shown below :"));
    // The core's totals are those of the current period again.
    CalculateAccountTotals(AccountStartDate, AccountEndDate);
}

void TBillForm::ComboBox1Click() {
    SaveBillDate();
}

void TBillForm::DayEditExit() {
    SaveBillDate();
}

void TBillForm::MonthEditExit() {
    SaveBillDate();
}

void TBillForm::SaveBillDate() {
    const QString billDate = BillDate->billDate();
    // A day and month that form no date are not stored; the period stays.
    if (billDate.isEmpty()) {
        MessageDlg(QStringLiteral("Bill date entered is invalid."), MsgDlgType::Warning, mbOK);
        return;
    }
    if (!LoggedIn)
        return;
    WriteBillDate(CurrentUser, billDate);
    // Worked out after the write, and the end from the new start.
    AccountStartDate = CalculateAccountStartDate();
    AccountEndDate = CalculateEndAccountDate(AccountStartDate);
    // The account window's list and totals are refreshed only while it is open.
    if (AccountWindow()) {
        FillAccountComboBox();
        CalculateAccountTotals(AccountStartDate, AccountEndDate);
        UpdateSessionInfoList();
    }
    // The periods' bounds may have moved, so the list and its figures are rebuilt.
    FillPeriods();
    Label1->hide();
}

bool TBillForm::eventFilter(QObject* watched, QEvent* event) {
    // Mouse releases on the day and month edits reach the click handlers; every event then goes on
    // to QDialog's filter, whose answer is returned.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == BillDate->DayEdit)
            DayEditClick();
        else if (watched == BillDate->MonthEdit)
            MonthEditClick();
    }
    return QDialog::eventFilter(watched, event);
}

// Esc is OK's: the window closes through its handler.
void TBillForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Clicking OK runs Button1Click, so Esc accepts the dialog rather than rejecting it.
        Button1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TBillForm::MonthEditChange() {
    TRACK("Bill", "MonthEditChange");
}

void TBillForm::DayEditClick() {
    TRACK("Bill", "DayEditClick");
}

void TBillForm::MonthEditClick() {
    TRACK("Bill", "MonthEditClick");
}

void TBillForm::Button1Click() {
    TRACK("Bill", "Button1Click");
    accept();
}

void TBillForm::Button2Click() {
    TRACK("Bill", "Button2Click");
    ShowSessionPrintForm();
}
