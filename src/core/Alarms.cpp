#include "Alarms.h"

#include "Dialup.h"
#include "Extended.h"
#include "Registry.h"
#include "Session.h"
#include "State.h"
#include "Tariff.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"
#include "platform/Sound.h"

#include <algorithm>
#include <optional>

const QStringList AlarmTypeNames = {
    QStringLiteral("Session time limit"), QStringLiteral("Session cost limit"),
    QStringLiteral("Account cost limit"), QStringLiteral("Custom message time limit"),
    QStringLiteral("Daily time limit"),   QStringLiteral("Daily cost limit"),
};

QList<int> AlarmFireCount;

namespace {

enum TAlarmType {
    atSessionTime = 0,
    atSessionCost = 1,
    atAccountCost = 2,
    atCustomMessage = 3,
    atDailyTime = 4,
    atDailyCost = 5,
};

struct Alarm {
    int UseTimeZone = 0;
    int StartTime = 0;
    int EndTime = 0;
    int Days = 0;
    int AlarmType = 0;
    int HangUpPhone = 0;
    int AllowanceTime = 0;
    double TotalCost = 0;
    QString CustomMessage;
    QString AlarmWaveFile;
};

// Every tick reads every alarm: the whole key in one read.
Alarm readAlarm(int Index) {
    const RegKeyValues key(UserKey(CurrentUser) + QStringLiteral("\\Alarm") +
                           QString::number(Index));
    Alarm alarm;
    key.ReadInteger(QStringLiteral("Use TimeZone"), alarm.UseTimeZone);
    key.ReadInteger(QStringLiteral("Start Time"), alarm.StartTime);
    key.ReadInteger(QStringLiteral("End Time"), alarm.EndTime);
    key.ReadInteger(QStringLiteral("Days"), alarm.Days);
    key.ReadInteger(QStringLiteral("AlarmType"), alarm.AlarmType);
    key.ReadInteger(QStringLiteral("HangUpPhone"), alarm.HangUpPhone);
    key.ReadInteger(QStringLiteral("AllowanceTime"), alarm.AllowanceTime);
    QString text;
    key.ReadString(QStringLiteral("TotalCost"), text);
    alarm.TotalCost = SafeStrToFloat(text);
    key.ReadString(QStringLiteral("CustomMessage"), alarm.CustomMessage);
    key.ReadString(QStringLiteral("AlarmWaveFile"), alarm.AlarmWaveFile);
    return alarm;
}

QString spentText(double Amount, const char* Limit) {
    return "You have spent " + FormatFixed(Amount, 2, 6) + ". " + Limit + " exceeded!";
}

// The message when the alarm holds for its firing count c.
std::optional<QString> alarmMessage(const Alarm& alarm, int c) {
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
        if (c == 1 && SessionCost >= alarm.TotalCost)
            return spentText(SessionCost, "Limit");
        break;
    case atAccountCost:
        if (c == 1 && AccountCost >= alarm.TotalCost)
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
        if (c == 1 && DailyCost >= alarm.TotalCost)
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

} // namespace

void ResetAlarmFireCounts() {
    AlarmFireCount = QList<int>(std::max<qsizetype>(AlarmFireCount.size(), NumberOfAlarms + 1), 1);
}

void CheckAlarms() {
    TRACK("Global Unit", "CheckAlarms");
    const QDateTime now = TheClock().Now();
    const int weekdayBit = 1 << (DayOfWeekMondayFirst(now.date()) - 1);
    // The alarms are read in one snapshot, taken again after each alarm
    // that fires: nothing may hold the database while a box is open (ticks
    // run inside it, and another process may want to write).
    std::optional<RegistryStore::Transaction> snapshot;
    const auto readInSnapshot = [&] {
        if (!snapshot && RegistryObject)
            snapshot.emplace(*RegistryObject, RegistryStore::Transaction::Read);
    };
    readInSnapshot();
    // Bounded, so a damaged count cannot make every tick walk billions of
    // missing alarms.
    const int count = ReadBoundedKeyCount(QStringLiteral("NumberOfAlarms"), UserKey(CurrentUser));
    for (int i = 1; i <= count; ++i) {
        readInSnapshot();
        const Alarm alarm = readAlarm(i);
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

        snapshot.reset();
        if (alarm.AlarmWaveFile != QLatin1String("None") && !alarm.AlarmWaveFile.isEmpty())
            Sounds().playAsync(alarm.AlarmWaveFile);
        // Raised before the box, so the ticks that run inside it do not fire
        // it again for the same condition.
        AlarmFireCount[i] = c + 1;
        if (alarm.HangUpPhone == 1) {
            HangUpAllConnections();
            CloseSession();
        }
        showAlarmBox(*message);
    }
}

void UpdateAlarmsList() {}
