#include "BenchData.h"

#include "core/Registry.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>

bool WriteBenchDatabase(const QString& DataFolder, int* Days, int Years) {
    const QString path = QDir(DataFolder).filePath(QStringLiteral("wendrel.db"));
    if (QFileInfo::exists(path))
        return false;
    QDir().mkpath(DataFolder);
    auto store = RegistryStore::open(path).store;
    setFmt(FormatSettings::loadOrCreate(*store));
    RegistryObject = store.get();

    const QDate today = TheClock().Today();
    const QDate creation = today.addYears(-Years);
    int days = 0;
    {
        RegistryStore::Transaction t(*store);
        WriteRegInteger("NumberOfUsers", "General", 1);
        WriteRegString("Login Name", "User1", "bench");
        WriteRegString("Real Name", "User1", "Bench User");
        WriteRegString("Password", "User1", QString());
        WriteRegString("Account Type", "User1", "Monthly");
        WriteRegString("Bill Date", "User1", "15");
        WriteRegString("Creation Date", "User1", DateToStr(creation));
        WriteRegInteger("Restrictions", "User1", 0);
        WriteRegInteger("NumberOfTimeZones", "User1", 0);
        WriteRegInteger("NumberOfAlarms", "User1", 0);
        WriteRegInteger("NumberOfPrograms", "User1", 0);

        // Morning, afternoon and evening sessions of varying length.
        const QTime starts[3] = {QTime(8, 5, 10), QTime(13, 30, 0), QTime(20, 45, 30)};
        for (QDate day = creation; day <= today; day = day.addDays(1), ++days) {
            const QString dateText = DateToStr(day);
            const QString key = QStringLiteral("User1\\Session Info\\") + dateText;
            WriteRegInteger("NumberOfSessions", key, 3);
            for (int k = 1; k <= 3; ++k) {
                const int seconds = 300 + (days * 37 + k * 911) % 3600;
                const QTime start = starts[k - 1];
                WriteToDataFile(1, dateText, k, TimeToStr(start), sfStartTime);
                WriteToDataFile(1, dateText, k, TimeToStr(start.addSecs(seconds)), sfEndTime);
                WriteToDataFile(1, dateText, k, dateText, sfEndDate);
                WriteToDataFile(1, dateText, k, QString::number(seconds), sfTimeOnline);
                WriteToDataFile(1, dateText, k, FormatFixed(seconds / 60.0 * 0.0125, 4), sfCost);
            }
        }
        t.commit();
    }
    RegistryObject = nullptr;
    if (Days)
        *Days = days;
    return true;
}

void WriteAllDayTariff() {
    for (int day = 1; day < DayTypeNames.size(); ++day) {
        WriteTimeZoneCount(1, day, 1);
        WriteTimeZone(1, day, 1, {0, 0, "0.0125", "0.1", 0});
    }
}
