#include "PresetFile.h"

#include "Tariff.h"
#include "platform/IniFile.h"

#include <climits>

const QString PresetHolidaySection = QStringLiteral("Public Holidays");

namespace {

constexpr int LastMinute = 1439;

// Counts and minutes are the file's structure: a value there that is no
// whole number or out of range makes the file no preset file. Every day type
// has its section and count, as the save dialog writes them, so a file cut
// off or saved with foreign line ends is refused rather than read as a
// tariff without zones. A missing fee type reads as 0. Money and dates are
// texts that the registry keeps unchanged (money that is no number prices
// as 0).
class PresetReader {
public:
    explicit PresetReader(const IniFile& Ini) : ini(Ini) {}
    QString error;

    std::optional<PresetTariff> read() {
        bool anySection = ini.hasSection(PresetHolidaySection);
        for (int d = 1; d <= PublicHoliday; ++d)
            anySection = anySection || ini.hasSection(DayTypeNames[d]);
        if (!anySection) {
            error = QStringLiteral("it has none of the time-zone sections");
            return std::nullopt;
        }
        PresetTariff preset;
        for (int d = 1; d <= PublicHoliday; ++d) {
            const QString& day = DayTypeNames[d];
            if (!ini.hasSection(day)) {
                error = QStringLiteral("it has no section [%1]").arg(day);
                return std::nullopt;
            }
            int count = 0;
            if (!integer(day, QStringLiteral("NumberOfTimeZones"), true, 0, MaxZonesPerDay, count))
                return std::nullopt;
            for (int i = 1; i <= count; ++i) {
                const QString n = QString::number(i);
                PresetZone zone;
                if (!integer(day, "StartTime" + n, true, 0, LastMinute, zone.startTime) ||
                    !integer(day, "EndTime" + n, true, 0, LastMinute, zone.endTime) ||
                    !integer(day, "ConnectionFeeType" + n, false, INT_MIN, INT_MAX,
                             zone.connectionFeeType))
                    return std::nullopt;
                zone.cost = ini.readString(day, "Cost" + n);
                zone.connectionFee = ini.readString(day, "ConnectionFee" + n);
                preset.days[d].append(zone);
            }
        }
        int holidays = 0;
        if (!integer(PresetHolidaySection, QStringLiteral("NumberOfHolidays"), false, 0,
                     MaxHolidays, holidays))
            return std::nullopt;
        for (int i = 1; i <= holidays; ++i)
            preset.holidays.append(
                ini.readString(PresetHolidaySection, "Holiday" + QString::number(i)));
        return preset;
    }

private:
    const IniFile& ini;

    bool integer(const QString& Section, const QString& Key, bool Required, int Min, int Max,
                 int& Value) {
        const QString text = ini.readString(Section, Key).trimmed();
        const QString where = QStringLiteral("\"%1\" in section [%2]").arg(Key, Section);
        if (text.isEmpty()) {
            if (Required)
                error = QStringLiteral("the value of %1 is missing").arg(where);
            Value = 0;
            return !Required;
        }
        const std::optional<int> number = IniInteger(text);
        if (!number) {
            error = QStringLiteral("the value of %1 is not a whole number").arg(where);
            return false;
        }
        if (*number < Min || *number > Max) {
            error =
                QStringLiteral("the value of %1 is outside %2 to %3").arg(where).arg(Min).arg(Max);
            return false;
        }
        Value = *number;
        return true;
    }
};

} // namespace

std::optional<PresetTariff> ReadPresetFile(const IniFile& Ini, QString& Error) {
    PresetReader reader(Ini);
    std::optional<PresetTariff> tariff = reader.read();
    Error = reader.error;
    return tariff;
}
