// The preset reader on any bytes: no crash, no sanitizer report, and what it
// accepts is a tariff within the bounds the loader stores, its money numbers.
#include "core/PresetFile.h"
#include "core/Tariff.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IniFile ini;
    ini.parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QString error;
    const std::optional<PresetTariff> tariff = ReadPresetFile(ini, error);
    if (!tariff) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    for (int day = 1; day <= PublicHoliday; ++day) {
        if (!ini.hasSection(DayTypeNames[day]) || tariff->days[day].size() > MaxZonesPerDay)
            std::abort();
        for (const PresetZone& zone : tariff->days[day])
            if (zone.startTime < 0 || zone.startTime > 1439 || zone.endTime < 0 ||
                zone.endTime > 1439 || !PresetMoneyText(zone.cost) ||
                !PresetMoneyText(zone.connectionFee))
                std::abort();
    }
    if (tariff->holidays.size() > MaxHolidays)
        std::abort();
    return 0;
}
