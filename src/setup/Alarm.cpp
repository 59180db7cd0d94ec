/*
 * Edits one alarm of the current user in a two-tab dialog. The General tab holds the type, the
 * time or cost limit, hang-up, a message and a wave file; the Time-zone tab holds the days and a
 * start and end time, or "all the time". The constructor builds both tabs, adds the seven days and
 * hooks up TRACK records through lambdas and eventFilter. Each showing runs FormActivate: with the
 * add caption as the title it puts in defaults, otherwise it keeps what LoadAlarm put in
 * beforehand. It then normalises the edits and shows the controls for the type. OK checks the
 * limits, builds AlarmValues and either appends a new alarm or rewrites m_alarmNumber, then
 * refreshes the alarms list.
 */
#include "Alarm.h"

#include "controls/MoneyEdit.h"
#include "controls/Named.h"
#include "controls/OptionList.h"
#include "controls/TextFit.h"
#include "controls/TimeEdit.h"
#include "core/Alarms.h"
#include "core/Extended.h"
#include "core/Settings.h"
#include "core/State.h"
#include "platform/Help.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"
#include "platform/Sound.h"
#include "platform/StoreFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// The topic opened by the Help button.
const QString TAlarmForm::HelpTopic = QStringLiteral("IDH_online_alarms");

namespace {

// Titling the dialog with this caption puts it in adding mode; FormActivate and Button1Click both
// compare the window title against it.
const QString AddCaption = QStringLiteral("Add new alarm");

// Room for a limit below ten thousand million with its four decimals; a
// larger one is refused at OK rather than cut to another number.
constexpr int CostEditLength = 15;

// Only these types have their cost limit size checked at OK.
bool isCostType(int type) {
    return type == atSessionCost || type == atAccountCost || type == atDailyCost;
}

} // namespace

TAlarmForm::TAlarmForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AlarmForm"));
    setProperty("helpContext", HelpContext);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    // Both pages are built before the days are added and the controls tracked, because those steps
    // use the widgets the pages create.
    TabSheet1 = BuildGeneralPage();
    TabSheet2 = BuildTimeZonePage();
    PageControl1->addTab(TabSheet1, QStringLiteral("General"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Time-zone"));
    layout->addWidget(PageControl1);

    auto* buttons = new QHBoxLayout;
    Button4 = named(new QPushButton(QStringLiteral("&Help"), this), "Button4");
    buttons->addWidget(Button4);
    buttons->addStretch();
    Button1 = named(new QPushButton(QStringLiteral("&OK"), this), "Button1");
    Button1->setDefault(true);
    buttons->addWidget(Button1);
    Button2 = named(new QPushButton(QStringLiteral("&Cancel"), this), "Button2");
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button4, &QPushButton::clicked, this, &TAlarmForm::Button4Click);
    connect(Button1, &QPushButton::clicked, this, &TAlarmForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAlarmForm::Button2Click);

    // The rows of FormCreate.
    TRACK("Alarm", "FormCreate");
    // The days are added Monday first, so Monday is bit 0 of an alarm's Days mask in LoadAlarm and
    // Button1Click.
    for (const char* day :
         {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        DaysListView->addOption(QLatin1String(day));
    TrackControls();
    FitButtonsToText(this);
}

// Every time edit records under the StartTime names, whichever edit it is. Hours and minutes edits
// are told apart only by a maximum of 23 against 59, as set in TimePair.
void TAlarmForm::TrackControls() {
    for (TTimeEdit* edit : {StartTimeHoursEdit, EndTimeHoursEdit, AllowanceTimeHours,
                            StartTimeMinutesEdit, EndTimeMinutesEdit, AllowanceTimeMinutes}) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this,
                [] { TRACK("Alarm", "StartTimeHoursEditChange"); });
        if (edit->maximum() == 23)
            connect(edit, &TTimeEdit::exited, this,
                    [] { TRACK("Alarm", "StartTimeHoursEditExit"); });
        else
            connect(edit, &TTimeEdit::exited, this,
                    [] { TRACK("Alarm", "StartTimeMinutesEditExit"); });
    }
    AllowanceEdit->installEventFilter(this);
    connect(AllowanceEdit, &QLineEdit::textChanged, this,
            [] { TRACK("Alarm", "AllowanceEditChange"); });
    connect(AllowanceEdit, &TMoneyEdit::exited, this, [] { TRACK("Alarm", "AllowanceEditExit"); });
    // Mouse clicks in a scrolling list reach its viewport, not the list, so the filter is placed
    // on the viewport.
    DaysListView->viewport()->installEventFilter(this);
}

// Only records events and never swallows one; the base class decides the return value.
bool TAlarmForm::eventFilter(QObject* watched, QEvent* event) {
    // Filters run before the control's own handling: the record comes first.
    const auto type = event->type();
    if (type == QEvent::MouseButtonRelease) {
        if (watched == AllowanceEdit)
            TRACK("Alarm", "AllowanceEditClick");
        else if (watched == DaysListView->viewport())
            TRACK("Alarm", "DaysListViewClick");
        else if (qobject_cast<TTimeEdit*>(watched))
            TRACK("Alarm", "StartTimeHoursEditClick");
    } else if (type == QEvent::KeyPress) {
        if (auto* edit = qobject_cast<TTimeEdit*>(watched)) {
            // A maximum of 23 marks an hours edit.
            if (edit->maximum() == 23)
                TRACK("Alarm", "StartTimeHoursEditKeyPress");
            else
                TRACK("Alarm", "StartTimeMinutesEditKeyPress");
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Builds one framed hours:minutes pair and hands the two edits back through the reference
// arguments. %1 in name becomes "Hours" or "Minutes"; for example, "StartTime%1Edit" gives
// StartTimeHoursEdit.
QFrame* TAlarmForm::TimePair(const char* name, TTimeEdit*& hours, TTimeEdit*& minutes,
                             QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame->setAutoFillBackground(true);
    // The frame takes the edit background, so the two frameless edits and the colon look like one
    // field.
    frame->setBackgroundRole(QPalette::Base);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(0);
    const QString base = QLatin1String(name);
    hours = new TTimeEdit(23, frame);
    minutes = new TTimeEdit(59, frame);
    hours->setObjectName(base.arg(QStringLiteral("Hours")));
    minutes->setObjectName(base.arg(QStringLiteral("Minutes")));
    for (TTimeEdit* edit : {hours, minutes}) {
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setText(QStringLiteral("00"));
    }
    row->addWidget(hours);
    row->addWidget(new QLabel(QStringLiteral(":"), frame));
    row->addWidget(minutes);
    // 24 pixels for two digits, or what a larger font's two digits need.
    const auto fit = [frame, hours, minutes] {
        for (TTimeEdit* edit : {hours, minutes})
            edit->setFixedWidth(std::max(24, EditWidthFor(edit, QStringLiteral("00"))));
        // The frame's width is fixed from its hint only after both edits have their new widths.
        frame->setFixedWidth(frame->sizeHint().width());
    };
    KeepFitted(hours, fit);
    KeepFitted(minutes, fit);
    return frame;
}

// Builds the General tab with the type choice, the limit row, hang-up and message, and the wave
// file controls.
QWidget* TAlarmForm::BuildGeneralPage() {
    auto* sheet = named(new QWidget, "TabSheet1");
    auto* layout = new QVBoxLayout(sheet);

    auto* alarms = new QGroupBox(QStringLiteral("Alarms"), sheet);
    auto* alarmsLayout = new QVBoxLayout(alarms);
    alarmsLayout->addWidget(
        new QLabel(QStringLiteral("Please select the type of alarm :"), alarms));
    AlarmTypeComboBox = named(new QComboBox(alarms), "AlarmTypeComboBox");
    // The position in AlarmTypeNames is the alarm type stored and the number UpdateAlarmSettings
    // switches on.
    AlarmTypeComboBox->addItems(AlarmTypeNames);
    alarmsLayout->addWidget(AlarmTypeComboBox);
    layout->addWidget(alarms);
    connect(AlarmTypeComboBox, &QComboBox::currentIndexChanged, this,
            &TAlarmForm::AlarmTypeComboBoxChange);

    auto* settings = new QGroupBox(QStringLiteral("Alarm Settings"), sheet);
    auto* grid = new QGridLayout(settings);
    AllowanceLabel = named(new QLabel(settings), "AllowanceLabel");
    AllowanceLabel->setTextFormat(Qt::PlainText); // it carries the currency symbol
    grid->addWidget(AllowanceLabel, 0, 0);
    auto* limit = new QHBoxLayout;
    // The time-limit pair; UpdateAlarmSettings hides it, together with Label8, for cost types.
    Image5 = TimePair("AllowanceTime%1", AllowanceTimeHours, AllowanceTimeMinutes, settings);
    Image5->setObjectName(QStringLiteral("Image5"));
    limit->addWidget(Image5);
    Label8 = named(new QLabel(QStringLiteral("(hrs : mins)"), settings), "Label8");
    limit->addWidget(Label8);
    AllowanceEdit =
        named(new TMoneyEdit(CostEditLength, CostEditLength, settings), "AllowanceEdit");
    AllowanceEdit->setFixedWidth(90);
    AllowanceEdit->setKeepsValuesWhole(true);
    limit->addWidget(AllowanceEdit);
    limit->addStretch();
    grid->addLayout(limit, 0, 1);
    HangUpCheck = named(new QCheckBox(QStringLiteral("Hang up phone / close session"), settings),
                        "HangUpCheck");
    grid->addWidget(HangUpCheck, 1, 0, 1, 2);
    Label5 = named(new QLabel(QStringLiteral("Message :"), settings), "Label5");
    grid->addWidget(Label5, 2, 0);
    CustomMessageEdit = named(new QLineEdit(settings), "CustomMessageEdit");
    grid->addWidget(CustomMessageEdit, 2, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(settings);

    auto* indicator = new QGroupBox(QStringLiteral("Alarm indicator"), sheet);
    auto* sound = new QGridLayout(indicator);
    CheckBox1 =
        named(new QCheckBox(QStringLiteral("Play a wave (.wav) file."), indicator), "CheckBox1");
    sound->addWidget(CheckBox1, 0, 0, 1, 3);
    // NoAlarmSound stands in the label while no file is chosen; LoadAlarm and Button3Click compare
    // the label text with it.
    AlarmWaveFileLabel = named(new QLabel(NoAlarmSound, indicator), "AlarmWaveFileLabel");
    AlarmWaveFileLabel->setMinimumWidth(200);
    AlarmWaveFileLabel->setTextFormat(Qt::PlainText);
    sound->addWidget(AlarmWaveFileLabel, 1, 0);
    BrowseButton = named(new QPushButton(QStringLiteral("&Browse..."), indicator), "BrowseButton");
    sound->addWidget(BrowseButton, 1, 1);
    Button3 = named(new QPushButton(QStringLiteral("&Play"), indicator), "Button3");
    sound->addWidget(Button3, 1, 2);
    sound->setColumnStretch(0, 1);
    layout->addWidget(indicator);
    layout->addStretch();
    connect(CheckBox1, &QCheckBox::toggled, this, &TAlarmForm::CheckBox1Click);
    connect(BrowseButton, &QPushButton::clicked, this, &TAlarmForm::BrowseButtonClick);
    connect(Button3, &QPushButton::clicked, this, &TAlarmForm::Button3Click);
    return sheet;
}

// Builds the Time-zone tab: the day list on the left, with "all the time" and the start and end
// times beside it.
QWidget* TAlarmForm::BuildTimeZonePage() {
    auto* sheet = named(new QWidget, "TabSheet2");
    auto* layout = new QVBoxLayout(sheet);
    auto* group = new QGroupBox(QStringLiteral("Time zone"), sheet);
    auto* grid = new QGridLayout(group);
    auto* text = new QLabel(QStringLiteral("Please set which days and the period of the day for "
                                           "which this alarm will be used."),
                            group);
    text->setWordWrap(true);
    grid->addWidget(text, 0, 0, 1, 3);
    DaysListView = named(new TOptionList(QStringLiteral("Day of week"), group), "DaysListView");
    // The list spans rows 1 to 4, and row 4 takes the spare height, so the list grows with the
    // dialog.
    grid->addWidget(DaysListView, 1, 0, 4, 1);
    AlarmAllCheck =
        named(new QCheckBox(QStringLiteral("Alarm active all the time"), group), "AlarmAllCheck");
    grid->addWidget(AlarmAllCheck, 1, 1, 1, 2);
    Label1 = named(new QLabel(QStringLiteral("Start time :"), group), "Label1");
    grid->addWidget(Label1, 2, 1);
    auto* start = new QHBoxLayout;
    start->addWidget(TimePair("StartTime%1Edit", StartTimeHoursEdit, StartTimeMinutesEdit, group));
    Label10 = named(new QLabel(QStringLiteral("(hrs : mins)"), group), "Label10");
    start->addWidget(Label10);
    start->addStretch();
    grid->addLayout(start, 2, 2);
    Label2 = named(new QLabel(QStringLiteral("End time :"), group), "Label2");
    grid->addWidget(Label2, 3, 1);
    auto* end = new QHBoxLayout;
    end->addWidget(TimePair("EndTime%1Edit", EndTimeHoursEdit, EndTimeMinutesEdit, group));
    Label9 = named(new QLabel(QStringLiteral("(hrs : mins)"), group), "Label9");
    end->addWidget(Label9);
    end->addStretch();
    grid->addLayout(end, 3, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);
    layout->addWidget(group);
    connect(AlarmAllCheck, &QCheckBox::toggled, this, &TAlarmForm::AlarmAllCheckClick);
    return sheet;
}

void TAlarmForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once per showing, not on every activation: a message box of OK must
    // not put the defaults back.
    if (!event->spontaneous())
        FormActivate();
}

// Fills the controls from stored alarm Index and keeps the number for OK. Times are minutes after
// midnight; for example, 545 gives hours "9" and minutes "5". In Days, bit n ticks day n, so 31
// ticks Monday to Friday.
void TAlarmForm::LoadAlarm(int Index) {
    m_alarmNumber = Index;
    const AlarmValues alarm = ReadAlarm(CurrentUser, Index);
    const int days = alarm.Days, startTime = alarm.StartTime, endTime = alarm.EndTime,
              type = alarm.AlarmType, allowance = alarm.AllowanceTime;

    for (int day = 0; day < 7; ++day)
        DaysListView->setTicked(day, (days & (1 << day)) != 0);
    StartTimeHoursEdit->setText(QString::number(startTime / 60));
    StartTimeMinutesEdit->setText(QString::number(startTime % 60));
    EndTimeHoursEdit->setText(QString::number(endTime / 60));
    EndTimeMinutesEdit->setText(QString::number(endTime % 60));
    // Only a UseTimeZone of 1 limits the alarm to days and times; any other value counts as all
    // the time.
    AlarmAllCheck->setChecked(alarm.UseTimeZone != 1);
    // setChecked emits toggled only when the state changes, so the handler is called directly to
    // cover an unchanged box. The same holds for CheckBox1Click below.
    AlarmAllCheckClick();
    // A type the list does not have is shown as the first.
    AlarmTypeComboBox->setCurrentIndex(type >= 0 && type < AlarmTypeNames.size() ? type : 0);
    HangUpCheck->setChecked(alarm.HangUpPhone != 0);
    AllowanceTimeHours->setText(QString::number(allowance / 60));
    AllowanceTimeMinutes->setText(QString::number(allowance % 60));
    AllowanceEdit->setText(FloatToStr(alarm.CostLimit()));
    CustomMessageEdit->setText(alarm.CustomMessage);
    AlarmWaveFileLabel->setText(alarm.AlarmWaveFile);
    CheckBox1->setChecked(alarm.AlarmWaveFile != NoAlarmSound);
    CheckBox1Click();
}

// In adding mode this resets every control; in editing mode it keeps what LoadAlarm put in. Either
// way the edits are normalised and the limit controls match the type.
void TAlarmForm::FormActivate() {
    TRACK("Alarm", "FormActivate");
    if (windowTitle() == AddCaption) {
        for (int day = 0; day < 7; ++day)
            DaysListView->setTicked(day, true);
        AlarmAllCheck->setChecked(true);
        AlarmAllCheckClick();
        AlarmTypeComboBox->setCurrentIndex(0);
        for (TTimeEdit* edit : {StartTimeHoursEdit, StartTimeMinutesEdit, EndTimeHoursEdit,
                                EndTimeMinutesEdit, AllowanceTimeHours, AllowanceTimeMinutes})
            edit->setText(QStringLiteral("00"));
        AllowanceEdit->setText(QStringLiteral("0.00"));
        // The default sound is "Uh oh.wav" in the application directory, with playing switched on.
        AlarmWaveFileLabel->setText(AppDirectory + QStringLiteral("Uh oh.wav"));
        CheckBox1->setChecked(true);
        CheckBox1Click();
        // setCurrentIndex(0) fires the change handler only if the index moved, so the type is set
        // here for UpdateAlarmSettings as well.
        EditedAlarmType = 0;
    } else {
        // The type shown comes from the combo as LoadAlarm set it, so loading must happen before
        // the showing.
        EditedAlarmType = AlarmTypeComboBox->currentIndex();
    }
    // The same normalising OK does, so loaded or default values show in their left-the-edit form.
    for (TTimeEdit* edit : {StartTimeHoursEdit, EndTimeHoursEdit, StartTimeMinutesEdit,
                            EndTimeMinutesEdit, AllowanceTimeHours, AllowanceTimeMinutes})
        edit->normalise();
    AllowanceEdit->reformat();
    UpdateAlarmSettings();
}

// Equal indexes return early, so the settings are redrawn only for a real change of type.
void TAlarmForm::AlarmTypeComboBoxChange() {
    TRACK("Alarm", "AlarmTypeComboBoxChange");
    if (AlarmTypeComboBox->currentIndex() == EditedAlarmType)
        return;
    EditedAlarmType = AlarmTypeComboBox->currentIndex();
    UpdateAlarmSettings();
}

// Types 1, 2 and 5 take a cost limit with the currency symbol after the label; the others take a
// time limit. For example, type 5 shows "Daily cost limit :" plus the symbol and the money edit,
// and hides the time pair. The message row shows only for type 3.
void TAlarmForm::UpdateAlarmSettings() {
    const QString currency = Fmt().CurrencyString;
    QString label;
    bool timeLimit = true;
    switch (EditedAlarmType) {
    case 1:
        label = QStringLiteral("Online cost limit :") + currency;
        timeLimit = false;
        break;
    case 2:
        label = QStringLiteral("Total cost limit :") + currency;
        timeLimit = false;
        break;
    case 4:
        label = QStringLiteral("Daily time limit :");
        break;
    case 5:
        label = QStringLiteral("Daily cost limit :") + currency;
        timeLimit = false;
        break;
    default: // 0 and 3
        label = QStringLiteral("Time online limit :");
        break;
    }
    AllowanceLabel->setText(label);
    for (QWidget* w : std::initializer_list<QWidget*>{Image5, Label8})
        w->setVisible(timeLimit);
    AllowanceEdit->setVisible(!timeLimit);
    Label5->setVisible(EditedAlarmType == 3);
    CustomMessageEdit->setVisible(EditedAlarmType == 3);
}

// The days are marked cut rather than unticked, so their ticks stay for when the box is cleared.
// The start and end times are disabled while the alarm is on all the time.
void TAlarmForm::AlarmAllCheckClick() {
    TRACK("Alarm", "AlarmAllCheckClick");
    const bool all = AlarmAllCheck->isChecked();
    for (int day = 0; day < 7; ++day)
        DaysListView->setCut(day, all);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label1, Label2, StartTimeHoursEdit, StartTimeMinutesEdit,
                                         EndTimeHoursEdit, EndTimeMinutesEdit})
        w->setEnabled(!all);
}

// The file label, Browse and Play can be used only while playing a wave file is switched on.
void TAlarmForm::CheckBox1Click() {
    TRACK("Alarm", "CheckBox1Click");
    const bool on = CheckBox1->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{BrowseButton, AlarmWaveFileLabel, Button3})
        w->setEnabled(on);
}

void TAlarmForm::BrowseButtonClick() {
    TRACK("Alarm", "BrowseButtonClick");
    const QString fileName = Messages().openFileName(
        QStringLiteral("Alarm wave file"), AppDirectory, QStringLiteral("Wave files (*.wav)"));
    // An empty name (cancelled) or a refused file keeps the earlier label.
    if (!fileName.isEmpty() && !StoreFiles::refuseStoreFile(fileName))
        AlarmWaveFileLabel->setText(fileName);
}

void TAlarmForm::Button3Click() {
    TRACK("Alarm", "Button3Click");
    const QString fileName = AlarmWaveFileLabel->text();
    // Plays without waiting; nothing plays while the label holds NoAlarmSound.
    if (fileName != NoAlarmSound && !StoreFiles::refuseStoreFile(fileName))
        Sounds().playAsync(fileName);
}

// Checks the limits, stores the alarm as new or over m_alarmNumber, refreshes the list and closes.
// A failed check keeps the dialog open.
void TAlarmForm::Button1Click() {
    TRACK("Alarm", "Button1Click");
    // What was typed counts as it would once the edit was left.
    for (TTimeEdit* edit : {StartTimeHoursEdit, EndTimeHoursEdit, StartTimeMinutesEdit,
                            EndTimeMinutesEdit, AllowanceTimeHours, AllowanceTimeMinutes})
        edit->normalise();
    AllowanceEdit->reformat();

    const int type = AlarmTypeComboBox->currentIndex();
    // The time limit in minutes; for example, 1 h 30 gives 90.
    const int allowance = AllowanceTimeMinutes->value() + 60 * AllowanceTimeHours->value();
    // A zero time limit is refused only for type 0; other types may store 0.
    if (allowance == 0 && type == 0) {
        MessageDlg(QStringLiteral("00:00 is not a valid time online limit."),
                   MsgDlgType::Information, mbOK);
        return;
    }
    // A cost limit that does not fit the edit is refused here rather than stored cut short.
    if (isCostType(type) && !AllowanceEdit->valueFits()) {
        MessageDlg(QStringLiteral("Cost limit entered is too large."), MsgDlgType::Information,
                   mbOK);
        return;
    }
    const bool adding = windowTitle() == AddCaption;
    // Editing with no loaded alarm number (numbers start at 1) saves nothing and leaves the dialog
    // open.
    if (!adding && m_alarmNumber < 1)
        return;

    AlarmValues alarm;
    const bool all = AlarmAllCheck->isChecked();
    alarm.UseTimeZone = all ? 0 : 1;
    // 255 sets all eight low bits, so every day's bit is on. Start and end times are set only when
    // the alarm is limited to days.
    alarm.Days = 255;
    if (!all) {
        alarm.Days = 0;
        for (int day = 0; day < 7; ++day)
            if (DaysListView->isTicked(day))
                alarm.Days |= 1 << day;
        alarm.StartTime = StartTimeMinutesEdit->value() + 60 * StartTimeHoursEdit->value();
        alarm.EndTime = EndTimeMinutesEdit->value() + 60 * EndTimeHoursEdit->value();
    }
    alarm.AlarmType = type;
    alarm.HangUpPhone = HangUpCheck->isChecked() ? 1 : 0;
    alarm.AllowanceTime = allowance;
    // The cost limit is stored as the edit's text, whatever the type.
    alarm.TotalCost = AllowanceEdit->text();
    alarm.CustomMessage = CustomMessageEdit->text();
    alarm.AlarmWaveFile = CheckBox1->isChecked() ? AlarmWaveFileLabel->text() : NoAlarmSound;
    if (adding) {
        // After the alarms stored, so a stale count never writes over one.
        m_alarmNumber = AppendAlarm(CurrentUser, alarm);
        // The count of alarms becomes the number AppendAlarm gave the new one.
        NumberOfAlarms = m_alarmNumber;
    } else {
        WriteAlarm(CurrentUser, m_alarmNumber, alarm);
    }
    // The alarms list is refreshed before the dialog closes.
    UpdateAlarmsList();
    accept();
}

void TAlarmForm::Button2Click() {
    TRACK("Alarm", "Button2Click");
    reject();
}

void TAlarmForm::Button4Click() {
    TRACK("Alarm", "Button4Click");
    // Opens the help topic in HelpTopic.
    ShowHelpTopic(HelpTopic);
}
