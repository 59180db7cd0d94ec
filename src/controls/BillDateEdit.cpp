/*
 * Builds one row that edits an account's bill date as stored text, switching between a day list
 * and two-digit day and month edits by account type. setAccountType must run first: it sets
 * m_type, which showBillDate and billDate read to choose the list or the edits. The edits'
 * focus-out and click events reach eventFilter, which turns leaving an edit into dateExited and
 * never consumes an event.
 */
#include "BillDateEdit.h"

#include "core/Extended.h"
#include "core/State.h"
#include "platform/Locale.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

constexpr int DateEditLength = 2;

QString ordinal(int day) {
    const char* suffix = "th";
    // Eleven, twelve and thirteen keep "th": 1 gives "1st", 11 "11th", 21 "21st", 22 "22nd".
    if (day % 10 == 1 && day != 11)
        suffix = "st";
    else if (day % 10 == 2 && day != 12)
        suffix = "nd";
    else if (day % 10 == 3 && day != 13)
        suffix = "rd";
    return QString::number(day) + QLatin1String(suffix);
}

QString twoDigits(int value) {
    // Pads to two digits, so 5 becomes "05".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The edit's text as an integer; 0 when it is none.
int editNumber(const QLineEdit* edit) {
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    // Empty or non-numeric text gives 0, which makes no valid QDate in billDate.
    return ok ? value : 0;
}

} // namespace

TBillDateEdit::TBillDateEdit(const LabelNames& names, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BillDateEdit"));
    TitleLabel = new QLabel(QStringLiteral("Bill date"), this);
    TitleLabel->setObjectName(QLatin1String(names.title));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    PeriodLabel = new QLabel(this);
    PeriodLabel->setObjectName(QLatin1String(names.period));
    DayLabel = new QLabel(QStringLiteral("Day"), this);
    DayLabel->setObjectName(QLatin1String(names.day));
    DayEdit = twoDigitEdit("DayEdit");
    MonthLabel = new QLabel(QStringLiteral("Month"), this);
    MonthLabel->setObjectName(QLatin1String(names.month));
    MonthEdit = twoDigitEdit("MonthEdit");
    connect(ComboBox1, &QComboBox::activated, this, &TBillDateEdit::dayChosen);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ComboBox1);
    layout->addWidget(PeriodLabel);
    layout->addWidget(DayLabel);
    layout->addWidget(DayEdit);
    layout->addWidget(MonthLabel);
    layout->addWidget(MonthEdit);
    layout->addStretch(1);
}

QLineEdit* TBillDateEdit::twoDigitEdit(const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    // The validator admits any number of digits, so the length limit is kept by the textChanged
    // handler below.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setFixedWidth(28);
    edit->setAlignment(Qt::AlignCenter);
    connect(edit, &QLineEdit::textChanged, this, [edit](const QString& text) {
        // The setText below emits textChanged again with two characters, which returns here, so it
        // does not recurse; pasted "123" becomes "12".
        if (text.size() <= DateEditLength)
            return;
        edit->setText(text.left(DateEditLength));
        edit->setCursorPosition(DateEditLength);
    });
    // Routes the edit's focus and mouse events to eventFilter.
    edit->installEventFilter(this);
    return edit;
}

void TBillDateEdit::setAccountType(int type, const QDate& today) {
    m_type = type;
    ComboBox1->clear();
    ComboBox1->show();
    PeriodLabel->show();
    for (QWidget* w : std::initializer_list<QWidget*>{DayEdit, MonthEdit, DayLabel, MonthLabel})
        w->hide();
    // The edits get today's day and month even when the list is shown, so a later switch to a
    // quarterly or yearly account starts from today.
    DayEdit->setText(twoDigits(today.day()));
    MonthEdit->setText(twoDigits(today.month()));
    if (m_titleFollowsType)
        TitleLabel->setText(QStringLiteral("Bill Date"));

    QString word;
    switch (type) {
    case 0:
        word = QStringLiteral("week");
        ComboBox1->addItems(DayTypeNames.mid(1, 7)); // "Mon" .. "Sun"
        ComboBox1->setCurrentIndex(DayOfWeekMondayFirst(today) - 1);
        break;
    case 1:
        word = QStringLiteral("month");
        for (int day = 1; day <= 31; ++day)
            ComboBox1->addItem(ordinal(day));
        // The list holds 1st .. 31st, so today's day minus one is its index.
        ComboBox1->setCurrentIndex(today.day() - 1);
        break;
    case 2:
    case 3:
        word = type == 2 ? QStringLiteral("quarter") : QStringLiteral("year");
        ComboBox1->hide();
        PeriodLabel->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{DayEdit, MonthEdit, DayLabel, MonthLabel})
            w->show();
        if (type == 2 && m_titleFollowsType)
            TitleLabel->setText(QStringLiteral("Next Bill Date"));
        break;
    default:
        // An unknown type leaves the list shown but empty and the label reading "of each ".
        break;
    }
    PeriodLabel->setText(QStringLiteral("of each ") + word);
}

void TBillDateEdit::showBillDate(const QString& billDate) {
    if (m_type == 0 || m_type == 1) {
        bool ok = false;
        const int day = billDate.toInt(&ok);
        // The stored number is the index plus one; "0", text that is no number, or one above the
        // count (such as "8" for the seven weekdays) selects nothing.
        ComboBox1->setCurrentIndex(ok && day >= 1 && day <= ComboBox1->count() ? day - 1 : -1);
        return;
    }
    const QDate date = StrToDate(billDate);
    if (!date.isValid())
        return;
    DayEdit->setText(twoDigits(date.day()));
    MonthEdit->setText(twoDigits(date.month()));
}

QString TBillDateEdit::billDate() const {
    if (m_type == 0 || m_type == 1) {
        const int index = ComboBox1->currentIndex();
        return index < 0 ? QString() : QString::number(index + 1);
    }
    // The year is fixed, so only day and month matter; day 31 with month 04 forms no date and
    // gives empty text.
    const QDate date(BillDateYear, editNumber(MonthEdit), editNumber(DayEdit));
    return date.isValid() ? DateToStr(date) : QString();
}

void TBillDateEdit::setEditable(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, DayEdit, MonthEdit})
        w->setEnabled(on);
}

bool TBillDateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != DayEdit && watched != MonthEdit)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // Leaving the edit, not a box or menu taking the window's focus.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A window losing activation or a popup opening takes focus without the user leaving the
        // edit, so neither emits dateExited.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit dateExited();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Selecting all on release lets a click replace both digits by typing.
        static_cast<QLineEdit*>(watched)->selectAll();
    }
    return QWidget::eventFilter(watched, event);
}
