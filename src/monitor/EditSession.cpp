#include "EditSession.h"

#include "controls/AppIcon.h"
#include "controls/MoneyEdit.h"
#include "core/SessionRecords.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "core/Totals.h"
#include "core/Views.h"
#include "gui/DialogShow.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTime>
#include <QVBoxLayout>

namespace {

// Two hour digits (the first optional), two minute and two second digits;
// the colons are part of the text.
const QString TimeMask = QStringLiteral("09:99:99;_");

// The time of day of a text IsValidTimeText accepts; invalid otherwise.
QTime timeOfText(const QString& Text) {
    QString text = Text.trimmed();
    if (Fmt().TimeSeparator != QLatin1Char(':'))
        text.replace(Fmt().TimeSeparator, QLatin1Char(':'));
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return {};
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        bool ok = false;
        numbers[i] = part.toInt(&ok);
        if (!ok || part.isEmpty() || part.size() > 2 || part.startsWith(QLatin1Char('+')) ||
            part.startsWith(QLatin1Char('-')))
            return {};
    }
    return QTime(numbers[0], numbers[1], numbers[2]);
}

// The session's duration from its start and end, the end taken on the next
// day when it is before the start.
void showTimeOnline(const QLineEdit* Start, const QLineEdit* End, QLineEdit* Online) {
    if (!TEditSessionForm::IsValidTimeText(Start->text()) ||
        !TEditSessionForm::IsValidTimeText(End->text()))
        return;
    int seconds = timeOfText(Start->text()).secsTo(timeOfText(End->text()));
    if (seconds < 0)
        seconds += 24 * 3600;
    Online->setText(OnlineIntegerToString(seconds));
}

QLineEdit* timeEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setInputMask(TimeMask);
    edit->setMaxLength(8);
    return edit;
}

} // namespace

TEditSessionForm::TEditSessionForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EditSessionForm"));
    setWindowTitle(QStringLiteral("Edit Session"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("Session Information "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    layout->addWidget(GroupBox1);
    auto* box = new QVBoxLayout(GroupBox1);

    auto* intro = new QHBoxLayout;
    Image1 = new QLabel(GroupBox1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ResourcePng(QStringLiteral(":/icons/wendrel-32.png")));
    Image1->setAlignment(Qt::AlignTop);
    intro->addWidget(Image1);
    Label8 = new QLabel(QStringLiteral("To change the online time for this session edit the start "
                                       "and end times. You can manually enter the session cost or "
                                       "calculate it based on the tarrif for that timezone."),
                        GroupBox1);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setWordWrap(true);
    intro->addWidget(Label8, 1);
    box->addLayout(intro);

    auto* grid = new QGridLayout;
    StartTimeMaskEdit = timeEdit("StartTimeMaskEdit", GroupBox1);
    EndTimeMaskEdit = timeEdit("EndTimeMaskEdit", GroupBox1);
    // No mask: a stored session of 100 hours and more shows whole.
    TimeOnlineMaskEdit = new QLineEdit(GroupBox1);
    TimeOnlineMaskEdit->setObjectName(QStringLiteral("TimeOnlineMaskEdit"));
    TimeOnlineMaskEdit->setReadOnly(true);
    TimeOnlineMaskEdit->setEnabled(false);
    CostEdit = new TMoneyEdit(GroupBox1);
    CostEdit->setObjectName(QStringLiteral("CostEdit"));
    const struct {
        const char* label;
        QLineEdit* edit;
    } rows[] = {{"Start time", StartTimeMaskEdit},
                {"End time", EndTimeMaskEdit},
                {"Time Online", TimeOnlineMaskEdit},
                {"Session Cost", CostEdit}};
    // The hint stands under the two times it explains.
    const int gridRows[] = {0, 1, 3, 4};
    for (int i = 0; i < int(std::size(rows)); ++i) {
        grid->addWidget(new QLabel(QLatin1String(rows[i].label), GroupBox1), gridRows[i], 0);
        grid->addWidget(rows[i].edit, gridRows[i], 1);
        rows[i].edit->setFixedWidth(
            rows[i].edit->fontMetrics().horizontalAdvance(QStringLiteral("000:00:00")) + 16);
    }
    grid->addWidget(new QLabel(QStringLiteral("(Hours:Minutes:Seconds)"), GroupBox1), 2, 1, 1, 2);
    Button3 = new QPushButton(QStringLiteral("&Calculate"), GroupBox1);
    Button3->setObjectName(QStringLiteral("Button3"));
    grid->addWidget(Button3, 4, 2);
    grid->setColumnStretch(2, 1);
    box->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* button : {Button3, Button1, Button2})
        button->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    // The design size, or more where the desktop's font needs it.
    setFixedSize(sizeHint().expandedTo(QSize(298, 292)));

    connect(StartTimeMaskEdit, &QLineEdit::textChanged, this,
            [this] { StartTimeMaskEditChange(); });
    connect(EndTimeMaskEdit, &QLineEdit::textChanged, this, [this] { EndTimeMaskEditChange(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

bool TEditSessionForm::IsValidTimeText(const QString& Text) {
    return timeOfText(Text).isValid();
}

void TEditSessionForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TEditSessionForm::FormShow() {
    m_user = CurrentUser;
    m_timesEdited = false;
    m_dateText.clear();
    m_session = -1;
    SessionsPageView* page = SessionsPage();
    if (!page || !page->SelectedSessionRow(m_dateText, m_session) || m_session == -1) {
        m_session = -1;
        return;
    }
    const QDate date = StrToDate(m_dateText);
    const QString weekday = FormatDateTime(QStringLiteral("dddd"), QDateTime(date, QTime(0, 0)));
    if (RecordedSessionCount(m_user, m_dateText) <= 0)
        return;
    GroupBox1->setTitle(QStringLiteral("Session information - ") + weekday + QLatin1Char(' ') +
                        m_dateText);
    const SessionRecord record = ReadSessionRecord(m_user, m_dateText, m_session);
    TimeOnlineMaskEdit->setText(OnlineIntegerToString(qMax(0, record.Seconds)));
    {
        // Filling is no edit: the stored time online stands (a session of
        // more than a day, or across a change of the clocks, is not the
        // span between its two times of day).
        const QSignalBlocker startBlocker(StartTimeMaskEdit);
        const QSignalBlocker endBlocker(EndTimeMaskEdit);
        StartTimeMaskEdit->setText(record.StartTime);
        EndTimeMaskEdit->setText(record.EndTime);
    }
    CostEdit->setText(FloatToStr(record.Cost));
}

void TEditSessionForm::StartTimeMaskEditChange() {
    m_timesEdited = true;
    showTimeOnline(StartTimeMaskEdit, EndTimeMaskEdit, TimeOnlineMaskEdit);
}

void TEditSessionForm::EndTimeMaskEditChange() {
    m_timesEdited = true;
    showTimeOnline(StartTimeMaskEdit, EndTimeMaskEdit, TimeOnlineMaskEdit);
}

int TEditSessionForm::TimeOnlineSeconds() const {
    const QStringList parts = TimeOnlineMaskEdit->text().split(QLatin1Char(':'));
    int seconds = 0;
    for (const QString& part : parts)
        seconds = seconds * 60 + part.trimmed().toInt();
    return seconds;
}

void TEditSessionForm::Button3Click() {
    const QDate date = StrToDate(m_dateText);
    if (!IsValidTimeText(StartTimeMaskEdit->text()) || !IsValidTimeText(EndTimeMaskEdit->text())) {
        MessageDlg(QStringLiteral("An invalid start or end time has been entered."),
                   MsgDlgType::Warning, mbOK);
        return;
    }
    // The day type and the zone as the live tick finds them: on a public
    // holiday, the holiday's zones.
    const QTime start = timeOfText(StartTimeMaskEdit->text());
    const QDateTime moment(date, QTime(start.hour(), start.minute()));
    const int dayType = date.isValid() ? CalculateCurrentDay(date) : 0;
    const int zone = date.isValid() ? DetermineCurrentTimeZone(moment) : -1;
    const int seconds = TimeOnlineSeconds();
    if (zone < 1) {
        MessageDlg(
            QStringLiteral("A timezone hasn't been defined for the specified start and end times."),
            MsgDlgType::Warning, mbOK);
        return;
    }
    // As the ticks of a session of that length in that zone charge it.
    CostEdit->setText(
        FloatToStr(SessionPrice(ZonePriceOf(ReadZoneTariff(dayType, zone)), seconds)));
}

void TEditSessionForm::Button1Click() {
    const bool startValid = IsValidTimeText(StartTimeMaskEdit->text());
    if (!startValid)
        MessageDlg(QStringLiteral("Invalid Start Time Entered"), MsgDlgType::Warning, mbOK);
    const bool endValid = IsValidTimeText(EndTimeMaskEdit->text());
    if (!endValid)
        MessageDlg(QStringLiteral("Invalid End Time Entered"), MsgDlgType::Warning, mbOK);
    if (!startValid || !endValid)
        return;
    // The session taken when the editor was shown, checked again now: a
    // session opened meanwhile stops the command, and the editor stays.
    if (SessionOpen) {
        MessageDlg(QStringLiteral("Please close the current session first."),
                   MsgDlgType::Confirmation, mbOK);
        return;
    }
    if (!LoggedIn || CurrentUser != m_user) {
        reject();
        return;
    }
    SessionRecord record;
    record.Session = m_session;
    record.StartTime = StartTimeMaskEdit->text();
    record.EndTime = EndTimeMaskEdit->text();
    record.Seconds = TimeOnlineSeconds();
    // Stored as a number, also when OK comes before the edit was left.
    record.Cost = CostEdit->value();
    // The stored time online stays as it is unless a time was edited. A
    // session gone meanwhile closes the editor.
    if (!CorrectSessionRecord(m_user, m_dateText, record, m_timesEdited)) {
        reject();
        return;
    }
    UpdateSessionInfoList();
    CalculateAccountTotals(AccountStartDate, AccountEndDate);
    accept();
}

void TEditSessionForm::Button2Click() {
    reject();
}

void registerEditSessionDialog(DialogShow& dialogs) {
    dialogs.registerDialog(DialogId::EditSession, [] { return new TEditSessionForm; });
}
