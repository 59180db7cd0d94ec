/*
 * Draws a user's daily tariff time zones as a pie over a 24-hour clock face. The user picks a day,
 * selects a zone by clicking its slice, and edits that zone's cost per minute, connection fee and
 * fee type. TPieImage keeps its own picture, which the tariff code repaints through ClearPie and
 * DrawPieSlice, and it reports pointer moves and left clicks. The page keeps the last pointer
 * position in PieMouseX and PieMouseY; a click first saves the selected zone's edits, then maps
 * the stored point to an angle and to the zone whose span holds it. Every edit is written straight
 * to the tariff of CurrentUser, DisplayedDayType and SelectedTimeZone, and nothing is written
 * while no zone is selected.
 */
#include "PhoneChargesPage.h"

#include "controls/AppIcon.h"
#include "controls/MoneyEdit.h"
#include "controls/Named.h"
#include "core/Dialogs.h"
#include "core/Extended.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

// This is the last pointer position over the pie, in the pie's own pixels; PieImageClick reads it,
// since the click signal carries no point.
int PieMouseX = 0;
int PieMouseY = 0;

// The windows' resources live in a static library: register them before use.
static void initChargesResources() {
    Q_INIT_RESOURCE(gui);
}

namespace {

// The packed colour holds red in its lowest byte, green in the next and blue in the third, and the
// top byte is ignored, so 0x0000FF gives pure red.
QColor colourOf(quint32 Colour) {
    return QColor(int(Colour & 0xFF), int((Colour >> 8) & 0xFF), int((Colour >> 16) & 0xFF));
}

// The pie's centre: half the size, halves rounded to even.
int centreOf(int Size) {
    // Under the default rounding, nearbyint turns 69.5 into 70 and 68.5 into 68, so an odd size
    // gives the even neighbour.
    return int(std::nearbyint(Size / 2.0));
}

// A time of day in degrees from the top, clockwise.
double degreesOf(int Minutes) {
    // Hours times pi/12 radians give the angle, and dividing by 0.017453 radians per degree turns
    // it into degrees: 360 minutes gives about 90 degrees, the three o'clock point of a 24-hour
    // dial.
    return Minutes / 60.0 * (M_PI / 12) / 0.017453;
}

// A day's position in this list is its day type minus 1: Monday is day type 1 and Public Holidays
// is 8.
const QStringList DayItems = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                              "Friday", "Saturday", "Sunday",    "Public Holidays"};

} // namespace

TPieImage::TPieImage(QWidget* parent)
    : QWidget(parent), m_picture(PieWidth, PieHeight, QImage::Format_ARGB32) {
    setObjectName(QStringLiteral("PieImage"));
    setFixedSize(PieWidth, PieHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    m_picture.fill(Qt::transparent);
}

void TPieImage::Clear() {
    m_picture.fill(Qt::transparent);
    QPainter p(&m_picture);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // The blank pie is a white circle with a black rim that fills the whole picture less one
    // pixel, so the rim is not clipped.
    p.drawEllipse(QRect(0, 0, PieWidth - 1, PieHeight - 1));
    update();
}

void TPieImage::DrawSlice(int StartMinute, int EndMinute, quint32 Colour, bool Selected) {
    QPainter p(&m_picture);
    const QColor colour = colourOf(Colour);
    p.setBrush(colour);
    // Equal start and end mean a zone covering the whole day, drawn as a full disc with an outline
    // in its own colour.
    const bool whole = StartMinute == EndMinute;
    p.setPen(whole ? colour : QColor(Qt::black));
    // A selected slice is drawn 8 pixels in from every edge, so it stands smaller than the rest of
    // the pie.
    const int inset = Selected ? 8 : 0;
    const QRect box(inset, inset, PieWidth - 1 - 2 * inset, PieHeight - 1 - 2 * inset);
    // Qt counts angles from three o'clock, counter-clockwise; the slice runs
    // clockwise from the start time, so it is drawn back from the end time.
    int span = EndMinute - StartMinute;
    // A zone that wraps past midnight, such as 1320 to 360 minutes, gives -960, which becomes 480
    // minutes; equal ends give a whole 1440.
    if (span <= 0)
        span += 1440;
    if (whole)
        p.drawEllipse(box);
    else
        p.drawPie(box, int(std::lround((90.0 - EndMinute / 4.0) * 16)), span * 4);
    update();
}

void TPieImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The picture is kept between paints, so slices drawn earlier stay until Clear.
    p.drawImage(0, 0, m_picture);
}

void TPieImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit mouseMoved(at.x(), at.y());
}

void TPieImage::mousePressEvent(QMouseEvent* event) {
    // A click arrives without a move before it when the pointer jumps.
    const QPoint at = event->position().toPoint();
    emit mouseMoved(at.x(), at.y());
    // Only a left press arms a click; any other press clears it.
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TPieImage::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs the armed left press and a left release inside the widget, so releasing
    // outside the pie cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

TPhoneChargesPage::TPhoneChargesPage(QWidget* parent) : QWidget(parent) {
    // Resources are registered before the clock face image below is loaded.
    initChargesResources();
    setObjectName(QStringLiteral("TabSheet3"));

    // The dial: the pie lies on the clock face with both centres together.
    GroupBox4 = named(new QGroupBox(QStringLiteral("Daily time-zones"), this), "GroupBox4");
    CurrentTimezoneLabel = named(new QLabel(GroupBox4), "CurrentTimezoneLabel");
    CurrentTimezoneLabel->setAlignment(Qt::AlignCenter);
    ClockImage = named(new QLabel(GroupBox4), "ClockImage");
    ClockImage->setFixedSize(185, 183);
    ClockImage->setPixmap(ResourcePng(QStringLiteral(":/charges/clockface.png")));
    PieImage = new TPieImage(ClockImage);
    PieImage->move(23, 22);
    // A right-click asks for the zone menu, which the connection below opens at the pointer.
    PieImage->setContextMenuPolicy(Qt::CustomContextMenu);
    Button6 = named(new QPushButton(QStringLiteral("&Load..."), GroupBox4), "Button6");
    Button8 = named(new QPushButton(QStringLiteral("&Save..."), GroupBox4), "Button8");
    auto* dialLayout = new QVBoxLayout(GroupBox4);
    dialLayout->addWidget(CurrentTimezoneLabel);
    dialLayout->addWidget(ClockImage, 0, Qt::AlignHCenter);
    auto* presetButtons = new QHBoxLayout;
    presetButtons->addStretch();
    presetButtons->addWidget(Button6);
    presetButtons->addWidget(Button8);
    presetButtons->addStretch();
    dialLayout->addLayout(presetButtons);
    dialLayout->addStretch();

    GroupBox1 = named(new QGroupBox(QStringLiteral("Day to view / edit"), this), "GroupBox1");
    Label7 = named(new QLabel(QStringLiteral("Day"), GroupBox1), "Label7");
    DayComboBox = named(new QComboBox(GroupBox1), "DayComboBox");
    DayComboBox->addItems(DayItems);
    Button15 = named(new QPushButton(QStringLiteral("&Holidays..."), GroupBox1), "Button15");
    auto* dayLayout = new QHBoxLayout(GroupBox1);
    dayLayout->addWidget(Label7);
    dayLayout->addWidget(DayComboBox, 1);
    dayLayout->addWidget(Button15);

    GroupBox5 = named(new QGroupBox(QStringLiteral("Edit && add timezones for this day"), this),
                      "GroupBox5");
    Label9 = named(new QLabel(QStringLiteral("Cost per minute :"), GroupBox5), "Label9");
    CostEdit = named(new TMoneyEdit(GroupBox5), "CostEdit");
    Label8 = named(new QLabel(QStringLiteral("Connection fee :"), GroupBox5), "Label8");
    ConnectionEdit = named(new TMoneyEdit(GroupBox5), "ConnectionEdit");
    for (TMoneyEdit* edit : {CostEdit, ConnectionEdit})
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance("00000000") + 16);
    MinimumChargeRadio =
        named(new QRadioButton(QStringLiteral("Minimum charge"), GroupBox5), "MinimumChargeRadio");
    // Minimum charge is checked before the toggled handlers are connected, so this start-up choice
    // writes nothing to the tariff.
    MinimumChargeRadio->setChecked(true);
    StandingChargeRadio =
        named(new QRadioButton(QStringLiteral("Base charge"), GroupBox5), "StandingChargeRadio");
    Button3 = named(new QPushButton(QStringLiteral("&Add..."), GroupBox5), "Button3");
    Button4 = named(new QPushButton(QStringLiteral("&Remove"), GroupBox5), "Button4");
    Button5 = named(new QPushButton(QStringLiteral("&Copy"), GroupBox5), "Button5");
    auto* editGrid = new QGridLayout(GroupBox5);
    editGrid->addWidget(Label9, 0, 0);
    editGrid->addWidget(CostEdit, 0, 1);
    editGrid->addWidget(Label8, 1, 0);
    editGrid->addWidget(ConnectionEdit, 1, 1);
    auto* radios = new QHBoxLayout;
    radios->addWidget(MinimumChargeRadio);
    radios->addWidget(StandingChargeRadio);
    radios->addStretch();
    editGrid->addLayout(radios, 2, 0, 1, 3);
    auto* zoneButtons = new QHBoxLayout;
    zoneButtons->addWidget(Button3);
    zoneButtons->addWidget(Button4);
    zoneButtons->addWidget(Button5);
    zoneButtons->addStretch();
    editGrid->addLayout(zoneButtons, 3, 0, 1, 3);
    editGrid->setColumnStretch(2, 1);

    Label1 = named(new QLabel(QStringLiteral("Click on the pie sections to view / edit the charges "
                                             "for that period of time."),
                              this),
                   "Label1");
    Label1->setWordWrap(true);

    PopupMenu3 = named(new QMenu(this), "PopupMenu3");
    Add1 = PopupMenu3->addAction(QStringLiteral("&Add"));
    Add1->setObjectName(QStringLiteral("Add1"));
    Remove2 = PopupMenu3->addAction(QStringLiteral("&Remove"));
    Remove2->setObjectName(QStringLiteral("Remove2"));
    Copy1 = PopupMenu3->addAction(QStringLiteral("&Copy"));
    Copy1->setObjectName(QStringLiteral("Copy1"));

    auto* right = new QVBoxLayout;
    right->addWidget(GroupBox1);
    right->addWidget(GroupBox5);
    right->addWidget(Label1);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(GroupBox4);
    layout->addLayout(right, 1);

    // The pie starts as a blank white circle until the tariff code draws the day's zones.
    PieImage->Clear();

    // The activated signal comes only from a choice by the user, even the same day again, so
    // SetDisplayedDay changing the index from code does not rerun the day's set-up.
    connect(DayComboBox, &QComboBox::activated, this, &TPhoneChargesPage::DayComboBoxClick);
    connect(PieImage, &TPieImage::mouseMoved, this, &TPhoneChargesPage::PieImageMouseMove);
    connect(PieImage, &TPieImage::clicked, this, &TPhoneChargesPage::PieImageClick);
    connect(PieImage, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(PieImage->mapToGlobal(at)); });
    // The edits' own change and click handling records itself first.
    CostEdit->installEventFilter(this);
    ConnectionEdit->installEventFilter(this);
    // Changes are only logged here; the text reaches the tariff when the edit is left or the pie
    // is clicked.
    connect(CostEdit, &QLineEdit::textChanged, this, [] { TRACK("Properties", "CostEditChange"); });
    connect(ConnectionEdit, &QLineEdit::textChanged, this,
            [] { TRACK("Properties", "ConnectionEditChange"); });
    connect(CostEdit, &TMoneyEdit::exited, this, &TPhoneChargesPage::CostEditExit);
    connect(ConnectionEdit, &TMoneyEdit::exited, this, &TPhoneChargesPage::ConnectionEditExit);
    // Checked from code too, as when a zone is selected; never on the
    // radio that is unchecked, which would write the type twice.
    connect(MinimumChargeRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            MinimumChargeRadioClick();
    });
    connect(StandingChargeRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            StandingChargeRadioClick();
    });
    connect(Button3, &QPushButton::clicked, this, &TPhoneChargesPage::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TPhoneChargesPage::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TPhoneChargesPage::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TPhoneChargesPage::Button6Click);
    connect(Button8, &QPushButton::clicked, this, &TPhoneChargesPage::Button8Click);
    connect(Button15, &QPushButton::clicked, this, &TPhoneChargesPage::Button15Click);
    connect(Add1, &QAction::triggered, this, &TPhoneChargesPage::Add1Click);
    connect(Remove2, &QAction::triggered, this, &TPhoneChargesPage::Remove2Click);
    connect(Copy1, &QAction::triggered, this, &TPhoneChargesPage::Copy1Click);
}

bool TPhoneChargesPage::eventFilter(QObject* watched, QEvent* event) {
    // The release is only logged, and the base filter's answer lets the edit handle it as usual.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == CostEdit)
            TRACK("Properties", "CostEditClick");
        else if (watched == ConnectionEdit)
            TRACK("Properties", "ConnectionEditClick");
    }
    return QWidget::eventFilter(watched, event);
}

void TPhoneChargesPage::ClearPie() {
    PieImage->Clear();
}

void TPhoneChargesPage::DrawPieSlice(int StartMinute, int EndMinute, quint32 Colour,
                                     bool Selected) {
    PieImage->DrawSlice(StartMinute, EndMinute, Colour, Selected);
}

void TPhoneChargesPage::SetDisplayedDay(int dayType) {
    // Day type 1 is the combo's first entry, Monday.
    DayComboBox->setCurrentIndex(dayType - 1);
}

void TPhoneChargesPage::SetZoneEditText(AccountControl edit, const QString& text) {
    // Controls other than the two zone edits are ignored.
    if (edit == AccountControl::CostEdit)
        CostEdit->setText(text);
    else if (edit == AccountControl::ConnectionEdit)
        ConnectionEdit->setText(text);
}

QString TPhoneChargesPage::ZoneEditText(AccountControl edit) const {
    if (edit == AccountControl::CostEdit)
        return CostEdit->text();
    if (edit == AccountControl::ConnectionEdit)
        return ConnectionEdit->text();
    // Any other control has no zone edit here and reads as empty text.
    return {};
}

void TPhoneChargesPage::SetConnectionFeeType(int type) {
    // Type 0 is the minimum charge and any other value is the base charge.
    if (type == 0)
        MinimumChargeRadio->setChecked(true);
    else
        StandingChargeRadio->setChecked(true);
}

void TPhoneChargesPage::SetTimezonePresetLabel(const QString& PresetName) {
    CurrentTimezoneLabel->setText(PresetName);
}

void TPhoneChargesPage::DayComboBoxClick() {
    TRACK("Properties", "DayComboBoxClick");
    // The combo's index 0 maps to day type 1. Both zone marks are reset before the list is
    // redrawn, so no zone of the previous day stays selected.
    DisplayedDayType = DayComboBox->currentIndex() + 1;
    HighlightedTimeZone = 0;
    SelectedTimeZone = 0;
    UpdateTimeZoneList();
    // One clock reading for the day and the zone, so a choice at midnight
    // never takes today's zone for yesterday's day. DetermineCurrentTimeZone's
    // -1 selects nothing, leaving zone 1.
    const QDateTime now = TheClock().Now();
    if (CalculateCurrentDay(now.date()) == DisplayedDayType)
        SelectTimeZone(DetermineCurrentTimeZone(now));
    else
        SelectTimeZone(1);
}

void TPhoneChargesPage::PieImageMouseMove(int X, int Y) {
    TRACK("Properties", "PieImageMouseMove");
    // The point is only recorded; nothing is redrawn as the pointer moves.
    PieMouseX = X;
    PieMouseY = Y;
}

int TPhoneChargesPage::TimeZoneAtPiePoint(int X, int Y) {
    const int w = TPieImage::PieWidth;
    const int h = TPieImage::PieHeight;
    // The point is turned into an angle from twelve o'clock, clockwise. dy is flipped so that up
    // is positive, and the atan of dx over dy is corrected by quadrant. Up and right stays between
    // 0 and 90; down and right gives -45 plus 180, so 135; down and left gives 45 plus 180, so
    // 225; up and left gives -45 plus 360, so 315.
    const int cx = centreOf(w);
    const int cy = centreOf(h);
    const double dx = X - cx;
    const double dy = h - Y - cy;
    // A point level with the centre would divide by zero, so dy becomes 0.000001 and the angle
    // comes out near plus or minus 90 degrees.
    double angle = std::atan(dx / (dy == 0 ? 0.000001 : dy)) / 0.017453;
    if (X < cx && Y <= cy)
        angle += 360;
    else if (X <= cx && Y >= cy)
        angle += 180;
    else if (X >= cx && Y > cy)
        angle += 180;

    // The stored count is clamped to 0 through MaxZonesPerDay, so the scan never asks for more
    // zones than a day may hold.
    const int count = qBound(0, ReadTimeZoneCount(CurrentUser, DisplayedDayType), MaxZonesPerDay);
    for (int z = 1; z <= count; ++z) {
        int startMin = 0, endMin = 0;
        // Zones whose minutes cannot be read are skipped.
        if (!ReadTimeZoneMinutes(CurrentUser, DisplayedDayType, z, startMin, endMin))
            continue;
        const double start = degreesOf(startMin);
        const double end = degreesOf(endMin);
        // A zone within one day holds the angles between its ends, and one that wraps midnight
        // holds those from its start onward or up to its end. For 1320 to 360 minutes, which is
        // 330 to 90 degrees, an angle of 10 is a hit. Both ends count, and the first zone that
        // holds the angle wins.
        const bool hit =
            start < end ? start <= angle && angle <= end : angle >= start || angle <= end;
        if (hit)
            return z;
    }
    // 0 is returned only when no zone holds the angle; the distance from the centre is not
    // checked.
    return 0;
}

void TPhoneChargesPage::StoreMoneyEdit(TMoneyEdit* Edit, ZoneCharge Charge) {
    // The text is made whole before it is stored, so a text typed and not
    // yet left never reaches the tariff as something that prices at 0.
    Edit->reformat();
    // Without a selected zone the text is only tidied, not stored.
    if (SelectedTimeZone >= 1)
        WriteTimeZoneCharge(CurrentUser, DisplayedDayType, SelectedTimeZone, Charge, Edit->text());
}

void TPhoneChargesPage::PieImageClick() {
    TRACK("Properties", "PieImageClick");
    // The edits belong to the zone selected so far, so they are stored before the selection moves.
    if (SelectedTimeZone >= 1) {
        StoreMoneyEdit(CostEdit, ZoneCharge::Cost);
        StoreMoneyEdit(ConnectionEdit, ZoneCharge::ConnectionFee);
    }
    const int zone = TimeZoneAtPiePoint(PieMouseX, PieMouseY);
    if (zone >= 1) {
        SelectedTimeZone = zone;
        SelectTimeZone(zone);
    } else {
        // A click at an angle that no zone covers only beeps and keeps the old selection.
        Messages().beep();
    }
}

void TPhoneChargesPage::CostEditExit() {
    TRACK("Properties", "CostEditExit");
    StoreMoneyEdit(CostEdit, ZoneCharge::Cost);
}

void TPhoneChargesPage::ConnectionEditExit() {
    TRACK("Properties", "ConnectionEditExit");
    StoreMoneyEdit(ConnectionEdit, ZoneCharge::ConnectionFee);
}

void TPhoneChargesPage::WriteFeeType(int Type) {
    // 0 is the minimum charge and 1 the base charge, as in SetConnectionFeeType.
    if (SelectedTimeZone >= 1)
        WriteTimeZoneFeeType(CurrentUser, DisplayedDayType, SelectedTimeZone, Type);
}

void TPhoneChargesPage::MinimumChargeRadioClick() {
    TRACK("Properties", "MinimumChargeRadioClick");
    // This runs only when this radio turns on, so it writes 0; the base-charge handler below
    // writes 1 the same way.
    WriteFeeType(MinimumChargeRadio->isChecked() ? 0 : 1);
}

void TPhoneChargesPage::StandingChargeRadioClick() {
    TRACK("Properties", "StandingChargeRadioClick");
    WriteFeeType(StandingChargeRadio->isChecked() ? 1 : 0);
}

void TPhoneChargesPage::Button3Click() {
    TRACK("Properties", "Button3Click");
    // Zones are stored per user, so adding one needs at least one user.
    if (NumberOfUsers == 0) {
        MessageDlg(QStringLiteral("Please add a user first. Time-zones are specific to different "
                                  "users."),
                   MsgDlgType::Information, mbOK);
        return;
    }
    ShowTimeZoneForm();
}

void TPhoneChargesPage::Button4Click() {
    TRACK("Properties", "Button4Click");
    // The zone is captured before the question: nothing selected, nothing
    // removed, and never another zone than the one the user saw selected.
    const int zone = SelectedTimeZone;
    const int dayType = DisplayedDayType;
    if (zone < 1)
        return;
    if (DeletePrompt &&
        MessageDlg(QStringLiteral("Are you sure you want to remove the selected timezone?"),
                   MsgDlgType::Confirmation, mbYes | mbNo) != mbYes) {
        // A declined removal only redraws the list and leaves the zone as it was.
        UpdateTimeZoneList();
        return;
    }
    RemoveTimeZone(CurrentUser, dayType, zone);
    // The highlight is cleared before the redraw, so the removed zone's number is no longer
    // marked.
    HighlightedTimeZone = 0;
    UpdateTimeZoneList();
}

void TPhoneChargesPage::Button5Click() {
    TRACK("Properties", "Button5Click");
    ShowTimeZoneCopyForm();
}

void TPhoneChargesPage::Button6Click() {
    TRACK("Properties", "Button6Click");
    ShowTimezonePresetsForm();
}

void TPhoneChargesPage::Button8Click() {
    TRACK("Properties", "Button8Click");
    ShowSaveTimeZoneForm();
}

void TPhoneChargesPage::Button15Click() {
    TRACK("Properties", "Button15Click");
    ShowHolidayForm();
}

bool TPhoneChargesPage::MayEditTimeZones() {
    // Editing is open when the lowest bit of Restrictions is clear, and is always open to the
    // administrator.
    return (Restrictions & 1) == 0 || IsAdmin;
}

void TPhoneChargesPage::Add1Click() {
    TRACK("Properties", "Add1Click");
    // The pie's menu entries pass this check before reusing the button handlers, while the buttons
    // call those handlers directly.
    if (MayEditTimeZones())
        Button3Click();
}

void TPhoneChargesPage::Remove2Click() {
    TRACK("Properties", "Remove2Click");
    if (MayEditTimeZones())
        Button4Click();
}

void TPhoneChargesPage::Copy1Click() {
    TRACK("Properties", "Copy1Click");
    if (MayEditTimeZones())
        Button5Click();
}
