#include "Alarms.h"

#include "Dialup.h"
#include "Extended.h"
#include "Registry.h"
#include "Session.h"
#include "State.h"
#include "StoredNames.h"
#include "Tariff.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"
#include "platform/Sound.h"

#include <algorithm>
#include <optional>

const QString NoAlarmSound = QStringLiteral("None");

const QStringList AlarmTypeNames = {
    QStringLiteral("Session time limit"), QStringLiteral("Session cost limit"),
    QStringLiteral("Account cost limit"), QStringLiteral("Custom message time limit"),
    QStringLiteral("Daily time limit"),   QStringLiteral("Daily cost limit"),
};

QList<int> AlarmFireCount;

double AlarmValues::CostLimit() const {
    return SafeStrToFloat(TotalCost);
}

namespace {

// Each stored value of an alarm by its name, for the reader and the writer
// alike; the writer writes them in this order.
struct IntegerField {
    const char* name;
    int AlarmValues::*value;
};
struct TextField {
    const char* name;
    QString AlarmValues::*value;
};
const IntegerField IntegerFields[] = {
    {"Use TimeZone", &AlarmValues::UseTimeZone},    {"Days", &AlarmValues::Days},
    {"Start Time", &AlarmValues::StartTime},        {"End Time", &AlarmValues::EndTime},
    {"AlarmType", &AlarmValues::AlarmType},         {"HangUpPhone", &AlarmValues::HangUpPhone},
    {"AllowanceTime", &AlarmValues::AllowanceTime},
};
const TextField TextFields[] = {
    {"TotalCost", &AlarmValues::TotalCost},
    {"CustomMessage", &AlarmValues::CustomMessage},
    {"AlarmWaveFile", &AlarmValues::AlarmWaveFile},
};

} // namespace

QString AlarmKey(int User, int Index) {
    return UserKey(User) + '\\' + StoredName::Alarm + QString::number(Index);
}

// Every tick reads every alarm: the whole key in one read.
AlarmValues ReadAlarm(int User, int Index) {
    const RegKeyValues key(AlarmKey(User, Index));
    AlarmValues alarm;
    for (const IntegerField& field : IntegerFields)
        key.ReadInteger(QLatin1String(field.name), alarm.*field.value);
    for (const TextField& field : TextFields)
        key.ReadString(QLatin1String(field.name), alarm.*field.value);
    return alarm;
}

void WriteAlarm(int User, int Index, const AlarmValues& Alarm) {
    // Every value or none: an edit cut off half-way leaves the alarm as it
    // was.
    StoreTransaction transaction;
    const QString key = AlarmKey(User, Index);
    for (const IntegerField& field : IntegerFields)
        WriteRegInteger(QLatin1String(field.name), key, Alarm.*field.value);
    for (const TextField& field : TextFields)
        WriteRegString(QLatin1String(field.name), key, Alarm.*field.value);
    transaction.commit();
}

int AppendAlarm(int User, const AlarmValues& Alarm) {
    // The alarm and its count together, so a cut-off write leaves no
    // half-made alarm counted.
    StoreTransaction transaction;
    const QString userKey = UserKey(User);
    const int index = qMax(0, ReadBoundedKeyCount(StoredName::NumberOfAlarms, userKey)) + 1;
    WriteAlarm(User, index, Alarm);
    WriteRegInteger(StoredName::NumberOfAlarms, userKey, index);
    transaction.commit();
    return index;
}

namespace {

QString spentText(double Amount, const char* Limit) {
    return "You have spent " + FormatFixed(Amount, 2, 6) + ". " + Limit + " exceeded!";
}

// The message when the alarm holds for its firing count c.
std::optional<QString> alarmMessage(const AlarmValues& alarm, int c) {
    const int minutesOnline = SessionSeconds / 60;
    switch (alarm.AlarmType) {
    case atSessionTime:
        // An allowance of nothing would hold on every tick, each box letting
        // the next tick open another.
        if (alarm.AllowanceTime > 0 && minutesOnline >= qint64(c) * alarm.AllowanceTime)
            return "You have been online for " + DecodeHoursMinutesString(c * alarm.AllowanceTime) +
                   ". Limit exceeded!";
        break;
    case atSessionCost:
        if (c == 1 && SessionCost >= alarm.CostLimit())
            return spentText(SessionCost, "Limit");
        break;
    case atAccountCost:
        if (c == 1 && AccountCost >= alarm.CostLimit())
            return spentText(AccountCost, "Limit");
        break;
    case atCustomMessage:
        if (c == 1 && minutesOnline >= alarm.AllowanceTime)
            return alarm.CustomMessage;
        break;
    case atDailyTime:
        if (c == 1 && DailyTimeOnline / 60 >= alarm.AllowanceTime)
            return "You have been online for " + DecodeHoursMinutesString(alarm.AllowanceTime) +
                   ". Daily limit exceeded!";
        break;
    case atDailyCost:
        if (c == 1 && DailyCost >= alarm.CostLimit())
            return spentText(DailyCost, "Daily limit");
        break;
    default:
        break;
    }
    return std::nullopt;
}

void showAlarmBox(const QString& Message) {
    // The tick runs on while the box is open, so the session stays priced.
    if (MainWindowView* main = MainWindow()) {
        main->RaiseApplication(true);
        main->SetTickTimerEnabled(true);
    }
    MessageDlg(Message, MsgDlgType::Information, mbOK);
    if (MainWindowView* main = MainWindow()) {
        main->SetTickTimerEnabled(false);
        main->RaiseApplication(false);
    }
}

// CurrentUser's alarms as stored, kept while the store says nothing below
// them changed: every tick checks them all.
struct AlarmCache {
    quint64 Store = 0; // identity
    int User = -1;
    QStringList Watched; // the user's alarm keys
    quint64 Changes = 0;
    QList<AlarmValues> Alarms;
};
AlarmCache Cached;

// The alarms counted by the user's "NumberOfAlarms", bounded by the keys
// that exist, so a damaged count cannot make every tick walk billions of
// missing alarms.
QList<AlarmValues> currentAlarms() {
    if (!RegistryObject)
        return {};
    // The alarm keys and the count in the user's key (a write there moves
    // the keys below it too).
    if (Cached.User != CurrentUser || Cached.Watched.isEmpty())
        Cached = {
            0, CurrentUser, {ProductPath(UserKey(CurrentUser) + '\\' + StoredName::Alarm)}, 0, {}};
    const quint64 changes = RegistryObject->changesUnder(Cached.Watched);
    if (Cached.Store == OpenStoreIdentity() && Cached.Changes == changes)
        return Cached.Alarms;
    QList<AlarmValues> alarms;
    {
        // One snapshot for the count and the alarms.
        RegistryStore::Transaction snapshot(*RegistryObject, RegistryStore::Transaction::Read);
        const int count = ReadBoundedKeyCount(StoredName::NumberOfAlarms, UserKey(CurrentUser));
        for (int i = 1; i <= count; ++i)
            alarms.append(ReadAlarm(CurrentUser, i));
    }
    Cached.Store = OpenStoreIdentity();
    Cached.Changes = changes;
    Cached.Alarms = alarms;
    return alarms;
}

} // namespace

void ResetAlarmFireCounts() {
    AlarmFireCount = QList<int>(std::max<qsizetype>(AlarmFireCount.size(), NumberOfAlarms + 1), 1);
}

void CheckAlarms() {
    TRACK("Global Unit", "CheckAlarms");
    const QDateTime now = TheClock().Now();
    const int weekdayBit = 1 << (DayOfWeekMondayFirst(now.date()) - 1);
    // A copy: the ticks that run inside an alarm's box may reload the
    // alarms, and so does the walk after each box, since the user may have
    // changed them meanwhile. Nothing holds the database while a box is
    // open.
    QList<AlarmValues> alarms = currentAlarms();
    const int count = int(alarms.size());
    for (int i = 1; i <= count; ++i) {
        // An alarm removed while a box was open reads as a missing one.
        const AlarmValues alarm = alarms.value(i - 1);
        if (alarm.UseTimeZone != 0) {
            if (!CheckIfInTimeZone(alarm.StartTime, alarm.EndTime, now))
                continue;
            if (!(alarm.Days & weekdayBit))
                continue;
        }
        // An alarm added during the session starts at 1, as at opening.
        if (AlarmFireCount.size() <= i)
            AlarmFireCount.resize(i + 1, 1);
        const int c = AlarmFireCount[i];
        const std::optional<QString> message = alarmMessage(alarm, c);
        if (!message)
            continue;

        if (alarm.AlarmWaveFile != NoAlarmSound && !alarm.AlarmWaveFile.isEmpty())
            PlaySoundFile(alarm.AlarmWaveFile);
        // Raised before the box, so the ticks that run inside it do not fire
        // it again for the same condition.
        AlarmFireCount[i] = c + 1;
        if (alarm.HangUpPhone == 1) {
            HangUpAllConnections();
            CloseSession();
        }
        showAlarmBox(*message);
        alarms = currentAlarms();
    }
}

namespace {

// The "Limit" column: a time for the time types, the stored money text as
// it is for the cost types.
QString alarmLimitText(const AlarmValues& Alarm) {
    switch (Alarm.AlarmType) {
    case atSessionCost:
    case atAccountCost:
    case atDailyCost:
        return Fmt().CurrencyString + ' ' + Alarm.TotalCost;
    default:
        return DecodeHoursMinutesString(Alarm.AllowanceTime);
    }
}

QString alarmDaysText(int Days) {
    static const char* const names[] = {"Mon, ", "Tue, ", "Wed, ", "Thu, ",
                                        "Fri, ", "Sat, ", "Sun, "};
    QString text;
    for (int bit = 0; bit < 7; ++bit)
        if (Days & (1 << bit))
            text += QLatin1String(names[bit]);
    text.chop(2);
    return text;
}

} // namespace

void UpdateAlarmsList() {
    TRACK("Global Unit", "UpdateAlarmsList");
    AlarmsPageView* page = AlarmsPage();
    if (!page)
        return;
    const QString user = UserKey(CurrentUser);
    // The rows, and the firing counts sized by NumberOfAlarms, stop at the
    // alarms that can exist, whatever a damaged count says.
    NumberOfAlarms = std::max(0, ReadBoundedKeyCount(StoredName::NumberOfAlarms, user));
    const int count = NumberOfAlarms;
    QList<AlarmsPageView::AlarmRow> rows;
    for (int i = 1; i <= count; ++i) {
        const AlarmValues alarm = ReadAlarm(CurrentUser, i);
        AlarmsPageView::AlarmRow row;
        row.Description = AlarmTypeNames.value(alarm.AlarmType);
        row.Limit = alarmLimitText(alarm);
        row.HangUp = alarm.HangUpPhone == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
        row.Start = DecodeHoursMinutesString(alarm.StartTime);
        row.End = DecodeHoursMinutesString(alarm.EndTime);
        row.Days = alarmDaysText(alarm.Days);
        rows.append(row);
    }
    page->SetAlarmRows(rows, int(rows.size()) - 1);
}

bool RemoveAlarm(int Index) {
    TRACK("Global Unit", "RemoveAlarm");
    const QString user = UserKey(CurrentUser);
    if (Index < 1 || Index > ReadBoundedKeyCount(StoredName::NumberOfAlarms, user))
        return false;
    RemoveNumberedKey(user, StoredName::Alarm, StoredName::NumberOfAlarms, user, Index);
    NumberOfAlarms = ReadBoundedKeyCount(StoredName::NumberOfAlarms, user);
    // The counts are kept by alarm number: the later alarms take theirs
    // along.
    if (Index < AlarmFireCount.size())
        AlarmFireCount.removeAt(Index);
    return true;
}
