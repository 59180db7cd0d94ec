/*
 * Checks preset names and file names, and reads a tariff preset (an INI file ending in ".tzp")
 * into a PresetTariff. ReadPresetFile hands the file to PresetReader, which reads each day-type
 * section from 1 to PublicHoliday and then the holiday section. It stops at the first missing or
 * bad value and leaves the reason in its error text. Money values go through PresetMoneyText,
 * which keeps the writer's digits but uses this machine's decimal separator.
 */
#include "PresetFile.h"

#include "Tariff.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

const QString PresetHolidaySection = QStringLiteral("Public Holidays");
const QString PresetZoneCountKey = QStringLiteral("NumberOfTimeZones");
const QString PresetHolidayCountKey = QStringLiteral("NumberOfHolidays");
const QString PresetExtension = QStringLiteral(".tzp");

QString PresetZoneKey(PresetZoneField Field, int Zone) {
    // Indexed by the PresetZoneField value, so this order must follow the enum's; Cost for zone 3
    // gives "Cost3".
    static const char* const names[] = {"StartTime", "EndTime", "Cost", "ConnectionFee",
                                        "ConnectionFeeType"};
    return QLatin1String(names[int(Field)]) + QString::number(Zone);
}

QString PresetHolidayKey(int Holiday) {
    return QStringLiteral("Holiday") + QString::number(Holiday);
}

// Empty when the name may be used, otherwise the message to show; the ".." and separator checks
// keep a preset name from reaching outside the preset folder as a path.
QString PresetNameRefusal(const QString& Name) {
    if (Name.contains('/') || Name.contains('\\') || Name.contains(QLatin1String("..")) ||
        Name.contains(QChar(0)))
        return QStringLiteral("The preset name \"%1\" cannot be used: a preset name may not "
                              "contain \"/\", \"\\\" or \"..\".")
            .arg(Name);
    // Hidden files are never listed, so such a preset could not be found.
    if (Name.startsWith('.'))
        return QStringLiteral("The preset name \"%1\" cannot be used: a preset name may not "
                              "start with \".\".")
            .arg(Name);
    return QString();
}

std::optional<QString> PresetNameOfFile(const QString& FileName) {
    // The extension matches in any case, so "Peak.TZP" gives "Peak"; a bare ".tzp" gives an empty
    // name, which IsPresetFileName refuses.
    if (!FileName.endsWith(PresetExtension, Qt::CaseInsensitive))
        return std::nullopt;
    return FileName.chopped(PresetExtension.size());
}

bool IsPresetFileName(const QString& FileName) {
    const std::optional<QString> name = PresetNameOfFile(FileName);
    return name && !name->isEmpty() && PresetNameRefusal(*name).isEmpty();
}

std::optional<QString> PresetMoneyText(const QString& Text) {
    // Digits with at most one separator, "." or ",", and an optional sign
    // and exponent, as the registry's float texts are written.
    const QString text = Text.trimmed();
    // An ASCII copy with "." as the separator, because std::from_chars ignores the locale and only
    // accepts ".".
    std::string plain;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // False past the end of the text, so the exponent steps need no length test of their own.
    const auto digit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        plain += char(text[i++].unicode());
    int digits = 0;
    qsizetype separator = -1;
    for (; i < n; ++i) {
        if (digit(i)) {
            plain += char(text[i].unicode());
            ++digits;
        } else if ((text[i] == u'.' || text[i] == u',') && separator < 0) {
            separator = i;
            plain += '.';
        } else {
            break;
        }
    }
    // Refuses "", "+" and "." alone; ".5" and "5." pass, because one digit on either side is
    // enough.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        plain += 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            plain += char(text[i++].unicode());
        if (!digit(i))
            return std::nullopt;
        for (; digit(i); ++i)
            plain += char(text[i].unicode());
    }
    // Any text after the number refuses it: "1.2.3" stops at the second "." and is refused here.
    if (i != n)
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value,
                                           std::chars_format::general);
    // Also refuses a value too large for a double, such as "1e999". For " -1,5e3 ", plain becomes
    // "-1.5e3" and parses to -1500, and the text returned is "-1,5e3" with this machine's
    // separator at index 2.
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    // The writer's digits as they are, with this machine's separator.
    QString result = text;
    if (separator >= 0)
        result[separator] = Fmt().DecimalSeparator;
    return result;
}

namespace {

// The last minute of a day counted from midnight (23 × 60 + 59); start and end times must lie in
// 0..1439.
constexpr int LastMinute = 1439;

// A date as this machine writes a holiday: the only form the day check
// ever matches.
bool IsShortDateText(const QString& Text) {
    const QDate date = StrToDate(Text);
    // Checks the round trip: a text that parses but formats back differently, for example with
    // other padding, counts as no holiday.
    return date.isValid() && DateToStr(date) == Text;
}

// Counts and minutes are the file's structure: a value there that is no
// whole number or out of range makes the file no preset file. Every day type
// has its section and count, every counted zone the five keys the save
// dialog writes, and the holiday section its count and every counted
// holiday, so a file cut short or saved with foreign line ends is refused
// rather than read as a tariff without zones or with free ones. Money is a
// number with either decimal separator.
class PresetReader {
public:
    explicit PresetReader(const IniFile& Ini) : ini(Ini) {}
    QString error;

    std::optional<PresetTariff> read() {
        // A file with none of the sections gets its own message, rather than being blamed for the
        // first section it lacks.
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
            if (!section(day))
                return std::nullopt;
            int count = 0;
            // A day may have zero zones; a count above MaxZonesPerDay refuses the whole file.
            if (!integer(day, PresetZoneCountKey, 0, MaxZonesPerDay, count))
                return std::nullopt;
            for (int i = 1; i <= count; ++i) {
                const auto key = [i](PresetZoneField Field) { return PresetZoneKey(Field, i); };
                PresetZone zone;
                // The checks run in key order and stop at the first failure, so the error names
                // the first bad key of the zone.
                if (!integer(day, key(PresetZoneField::StartTime), 0, LastMinute, zone.startTime) ||
                    !integer(day, key(PresetZoneField::EndTime), 0, LastMinute, zone.endTime) ||
                    !money(day, key(PresetZoneField::Cost), zone.cost) ||
                    !money(day, key(PresetZoneField::ConnectionFee), zone.connectionFee) ||
                    !integer(day, key(PresetZoneField::ConnectionFeeType), INT_MIN, INT_MAX,
                             zone.connectionFeeType))
                    return std::nullopt;
                preset.days[d].append(zone);
            }
        }
        if (!section(PresetHolidaySection))
            return std::nullopt;
        int holidays = 0;
        if (!integer(PresetHolidaySection, PresetHolidayCountKey, 0, MaxHolidays, holidays))
            return std::nullopt;
        for (int i = 1; i <= holidays; ++i) {
            const QString key = PresetHolidayKey(i);
            const std::optional<QString> date = ini.value(PresetHolidaySection, key);
            if (!date) {
                error = missing(PresetHolidaySection, key);
                return std::nullopt;
            }
            // A holiday not written in this machine's short date form is counted and dropped, not
            // refused. A file saved under another date format therefore still loads its zones.
            if (IsShortDateText(*date))
                preset.holidays.append(*date);
            else
                ++preset.holidaysLeftOut;
        }
        return preset;
    }

private:
    const IniFile& ini;

    static QString where(const QString& Section, const QString& Key) {
        return QStringLiteral("\"%1\" in section [%2]").arg(Key, Section);
    }
    static QString missing(const QString& Section, const QString& Key) {
        return QStringLiteral("the value of %1 is missing").arg(where(Section, Key));
    }

    bool section(const QString& Section) {
        if (ini.hasSection(Section))
            return true;
        error = QStringLiteral("it has no section [%1]").arg(Section);
        return false;
    }

    // The key's text, trimmed; empty (and Error set) when it is missing.
    QString required(const QString& Section, const QString& Key) {
        // A key that is present but blank counts as missing, the same as an absent one.
        const QString text = ini.readString(Section, Key).trimmed();
        if (text.isEmpty())
            error = missing(Section, Key);
        return text;
    }

    bool integer(const QString& Section, const QString& Key, int Min, int Max, int& Value) {
        const QString text = required(Section, Key);
        if (text.isEmpty())
            return false;
        const std::optional<int> number = IniInteger(text);
        if (!number) {
            error =
                QStringLiteral("the value of %1 is not a whole number").arg(where(Section, Key));
            return false;
        }
        // The range is checked only after the text has been read as a whole number, so each
        // failure has its own message.
        if (*number < Min || *number > Max) {
            error = QStringLiteral("the value of %1 is outside %2 to %3")
                        .arg(where(Section, Key))
                        .arg(Min)
                        .arg(Max);
            return false;
        }
        Value = *number;
        return true;
    }

    bool money(const QString& Section, const QString& Key, QString& Value) {
        const QString text = required(Section, Key);
        if (text.isEmpty())
            return false;
        const std::optional<QString> number = PresetMoneyText(text);
        if (!number) {
            error = QStringLiteral("the value of %1 is not a number").arg(where(Section, Key));
            return false;
        }
        Value = *number;
        return true;
    }
};

} // namespace

// Error is set on every call. It is empty when a tariff comes back, because every failing path
// sets error and only failing paths do. Otherwise it is a lowercase clause such as "it has no
// section [...]", for the caller to build into a sentence.
std::optional<PresetTariff> ReadPresetFile(const IniFile& Ini, QString& Error) {
    PresetReader reader(Ini);
    std::optional<PresetTariff> tariff = reader.read();
    Error = reader.error;
    return tariff;
}
