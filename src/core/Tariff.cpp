#include "Tariff.h"

#include "Extended.h"
#include "Registry.h"
#include "Settings.h"
#include "State.h"
#include "StoredNames.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

#include <algorithm>
#include <optional>

namespace {

const QString StartTimeName = QStringLiteral("Start Time");
const QString EndTimeName = QStringLiteral("End Time");
const QString CostName = QStringLiteral("Cost");
const QString FeeName = QStringLiteral("ConnectionFee");
const QString FeeTypeName = QStringLiteral("ConnectionFeeType");

QString DayKey(int User, int DayType) {
    return UserKey(User) + '\\' + DayTypeNames.value(DayType);
}

QString DayKey(int DayType) {
    return DayKey(CurrentUser, DayType);
}

// Long reads (many holidays or zones) share one snapshot of the database;
// nothing is written, so it is simply dropped at the end.
class ReadSnapshot {
public:
    ReadSnapshot() {
        if (RegistryObject)
            m_transaction.emplace(*RegistryObject, RegistryStore::Transaction::Read);
    }

private:
    std::optional<RegistryStore::Transaction> m_transaction;
};

// The zone's two minutes; false when either is missing, which makes it no
// zone at all (0 for a missing minute would turn it into a whole-day zone).
bool ReadZoneMinutes(const QString& ZoneKey, int& StartMin, int& EndMin) {
    return ReadRegInteger(StartTimeName, ZoneKey, StartMin) &&
           ReadRegInteger(EndTimeName, ZoneKey, EndMin);
}

// Reads the scratch count of a day type, bounded so that a damaged count
// cannot make a lookup walk billions of keys.
int ReadZoneCount(int DayType) {
    NumberOfTimeZones = 0;
    if (DayType < 1 || DayType > PublicHoliday)
        return 0;
    ReadRegInteger(StoredName::NumberOfTimeZones, DayKey(DayType), NumberOfTimeZones);
    return qMin(NumberOfTimeZones, MaxZonesPerDay);
}

// The logged-in user's holidays and zones as stored, kept while the store
// says nothing below them changed: the tick asks for them twice a second.
struct CachedZone {
    bool HasMinutes = false; // both minutes present: a zone at all
    int StartMin = 0;
    int EndMin = 0;
    ZoneTariff Tariff;
};
struct CachedDay {
    bool Loaded = false;
    int StoredCount = 0; // "NumberOfTimeZones" as read
    QList<CachedZone> Zones;
};
struct TariffCache {
    quint64 Store = 0; // identity
    int User = -1;
    QStringList Watched; // the user's day keys and holidays
    quint64 Changes = 0;
    bool HolidaysLoaded = false;
    QStringList Holidays;
    CachedDay Days[9];
};
TariffCache Cache;

// The cache, emptied first when the user, the store or anything stored
// below the tariff changed.
TariffCache& tariffCache() {
    if (Cache.User != CurrentUser || Cache.Watched.isEmpty()) {
        QStringList keys;
        keys.append(ProductPath(HolidaysKey(CurrentUser)));
        for (int day = 1; day <= PublicHoliday; ++day)
            keys.append(ProductPath(DayKey(day)));
        Cache = TariffCache();
        Cache.User = CurrentUser;
        Cache.Watched = keys;
    }
    const quint64 changes = RegistryObject ? RegistryObject->changesUnder(Cache.Watched) : 0;
    if (Cache.Store != OpenStoreIdentity() || Cache.Changes != changes) {
        const QStringList keys = Cache.Watched;
        Cache = TariffCache();
        Cache.Store = OpenStoreIdentity();
        Cache.User = CurrentUser;
        Cache.Watched = keys;
        Cache.Changes = changes;
    }
    return Cache;
}

const QStringList& cachedHolidays(TariffCache& cache) {
    if (!cache.HolidaysLoaded) {
        cache.Holidays = ReadHolidays(CurrentUser);
        cache.HolidaysLoaded = true;
    }
    return cache.Holidays;
}

// DayType's zones; a day type out of range has none.
const CachedDay& cachedDay(TariffCache& cache, int DayType) {
    static const CachedDay none{true, 0, {}};
    if (DayType < 1 || DayType > PublicHoliday)
        return none;
    CachedDay& day = cache.Days[DayType];
    if (!day.Loaded) {
        const ReadSnapshot snapshot;
        CachedDay loaded;
        ReadRegInteger(StoredName::NumberOfTimeZones, DayKey(DayType), loaded.StoredCount);
        const int count = qMin(loaded.StoredCount, MaxZonesPerDay);
        for (int i = 1; i <= count; ++i) {
            const RegKeyValues values(TimeZoneKey(DayType, i));
            CachedZone zone;
            zone.HasMinutes = values.ReadInteger(StartTimeName, zone.StartMin) &&
                              values.ReadInteger(EndTimeName, zone.EndMin);
            values.ReadInteger(FeeTypeName, zone.Tariff.FeeType);
            values.ReadString(CostName, zone.Tariff.Cost);
            values.ReadString(FeeName, zone.Tariff.Fee);
            loaded.Zones.append(zone);
        }
        loaded.Loaded = true;
        day = loaded;
    }
    return day;
}

} // namespace

ZoneTariff ReadZoneTariff(int DayType, int Zone) {
    const CachedDay& day = cachedDay(tariffCache(), DayType);
    if (Zone >= 1 && Zone <= day.Zones.size())
        return day.Zones[Zone - 1].Tariff;
    // Not a counted zone: read as it stands.
    ZoneTariff tariff;
    if (DayType < 1 || DayType > PublicHoliday)
        return tariff;
    const RegKeyValues values(TimeZoneKey(DayType, Zone));
    values.ReadInteger(FeeTypeName, tariff.FeeType);
    values.ReadString(CostName, tariff.Cost);
    values.ReadString(FeeName, tariff.Fee);
    return tariff;
}

ZonePrice ZonePriceOf(const ZoneTariff& Stored) {
    return {Stored.FeeType, SafeStrToFloat(Stored.Cost), SafeStrToFloat(Stored.Fee)};
}

SessionCharge ChargeSession(const SessionCharge& Charged, const ZonePrice& Price, int Seconds) {
    SessionCharge charge = Charged;
    const double rate = Price.Cost / 60;
    // A clock put back must never lower the cost.
    const int newSeconds = std::max(0, Seconds - Charged.Seconds);
    if (Price.FeeType == 0) {
        if (rate * Seconds > Price.Fee || charge.Cost > Price.Fee) {
            if (charge.Cost == Price.Fee && rate > 0) {
                // Passing the fee now: the fee already paid for the seconds
                // up to that point, however long this tick's gap (a
                // suspended machine, a blocked tick).
                const double covered = std::max<double>(Charged.Seconds, Price.Fee / rate);
                charge.Cost += rate * std::max(0.0, Seconds - covered);
            } else {
                charge.Cost += rate * newSeconds;
            }
        } else {
            charge.Cost = Price.Fee;
        }
    } else {
        // What was already charged in a minimum-charge zone stays charged.
        if (!charge.FeeCharged) {
            charge.Cost += Price.Fee;
            charge.FeeCharged = true;
        }
        charge.Cost += rate * newSeconds;
    }
    charge.Seconds = Seconds;
    return charge;
}

double SessionPrice(const ZonePrice& Price, int Seconds) {
    return ChargeSession(SessionCharge(), Price, Seconds).Cost;
}

QString TimeZoneKey(int DayType, int Zone) {
    return TimeZoneKey(CurrentUser, DayType, Zone);
}

QString TimeZoneKey(int User, int DayType, int Zone) {
    return DayKey(User, DayType) + '\\' + StoredName::TimeZone + QString::number(Zone);
}

void WriteTimeZone(int User, int DayType, int Zone, const TimeZoneValues& Values) {
    const QString key = TimeZoneKey(User, DayType, Zone);
    WriteRegInteger(StartTimeName, key, Values.StartTime);
    WriteRegInteger(EndTimeName, key, Values.EndTime);
    WriteRegString(CostName, key, Values.Cost);
    WriteRegString(FeeName, key, Values.ConnectionFee);
    WriteRegInteger(FeeTypeName, key, Values.ConnectionFeeType);
}

void WriteTimeZoneCount(int User, int DayType, int Count) {
    WriteRegInteger(StoredName::NumberOfTimeZones, DayKey(User, DayType), Count);
}

int ReadTimeZoneCount(int User, int DayType) {
    return ReadBoundedKeyCount(StoredName::NumberOfTimeZones, DayKey(User, DayType));
}

bool ReadTimeZoneMinutes(int User, int DayType, int Zone, int& StartMin, int& EndMin) {
    return ReadZoneMinutes(TimeZoneKey(User, DayType, Zone), StartMin, EndMin);
}

namespace {
// Every value of a zone, missing ones as 0 and empty texts; false when a
// minute is missing.
bool readZone(const QString& ZoneKey, TimeZoneValues& Values) {
    const RegKeyValues zone(ZoneKey);
    const bool start = zone.ReadInteger(StartTimeName, Values.StartTime);
    const bool end = zone.ReadInteger(EndTimeName, Values.EndTime);
    zone.ReadString(CostName, Values.Cost);
    zone.ReadString(FeeName, Values.ConnectionFee);
    zone.ReadInteger(FeeTypeName, Values.ConnectionFeeType);
    return start && end;
}
} // namespace

QList<TimeZoneValues> ReadTimeZones(int User, int DayType) {
    const ReadSnapshot snapshot;
    const int count = qBound(0, ReadTimeZoneCount(User, DayType), MaxZonesPerDay);
    QList<TimeZoneValues> zones;
    for (int i = 1; i <= count; ++i) {
        TimeZoneValues values;
        if (readZone(TimeZoneKey(User, DayType, i), values))
            zones.append(values);
    }
    return zones;
}

int AddTimeZone(int User, int DayType, int StartMin, int EndMin) {
    // The zone and its count together: never a counted zone without its
    // values.
    StoreTransaction transaction;
    // A damaged count must not put the zone past the ones the day shows.
    const int zone = qMax(0, ReadTimeZoneCount(User, DayType)) + 1;
    const QString zero = FormatFixed(0, 4, 5);
    WriteTimeZone(User, DayType, zone, TimeZoneValues{StartMin, EndMin, zero, zero, 0});
    WriteTimeZoneCount(User, DayType, zone);
    transaction.commit();
    return zone;
}

void CopyTimeZones(int User, int Source, const QList<int>& Targets) {
    if (Targets.isEmpty())
        return;
    // No more than the zones stored: a damaged count must not copy empty
    // zones, which would read as whole days.
    const QList<TimeZoneValues> zones = ReadTimeZones(User, Source);
    if (zones.isEmpty())
        return;
    // Every target day gets the whole copy or keeps its own zones.
    StoreTransaction transaction;
    for (int i = 1; i <= zones.size(); ++i) {
        for (const int day : Targets)
            WriteTimeZone(User, day, i, zones[i - 1]);
    }
    for (const int day : Targets)
        WriteTimeZoneCount(User, day, int(zones.size()));
    transaction.commit();
}

bool RemoveTimeZone(int User, int DayType, int Zone) {
    const QString dayKey = DayKey(User, DayType);
    // Bounded as the removal itself bounds it, so the count left behind is
    // the one it writes.
    const int count = ReadTimeZoneCount(User, DayType);
    if (Zone < 1 || Zone > count)
        return false;
    RemoveNumberedKey(dayKey, StoredName::TimeZone, StoredName::NumberOfTimeZones, dayKey, Zone);
    NumberOfTimeZones = count - 1;
    return true;
}

void WriteTimeZoneCharge(int User, int DayType, int Zone, ZoneCharge Charge, const QString& Text) {
    WriteRegString(Charge == ZoneCharge::Cost ? CostName : FeeName,
                   TimeZoneKey(User, DayType, Zone), Text);
}

void WriteTimeZoneFeeType(int User, int DayType, int Zone, int FeeType) {
    WriteRegInteger(FeeTypeName, TimeZoneKey(User, DayType, Zone), FeeType);
}

bool CheckIfInTimeZone(int StartMin, int EndMin) {
    TRACK("Global Unit", "CheckIfInTimeZone");
    return CheckIfInTimeZone(StartMin, EndMin, TheClock().Now());
}

bool CheckIfInTimeZone(int StartMin, int EndMin, const QDateTime& Now) {
    TRACK("Global Unit", "CheckIfInTimeZone");
    const QTime time = Now.time();
    const int minute = time.hour() * 60 + time.minute();
    if (StartMin < EndMin)
        return StartMin <= minute && minute <= EndMin;
    return minute >= StartMin || minute <= EndMin;
}

int CalculateCurrentDay() {
    TRACK("Global Unit", "CalculateCurrentDay");
    return CalculateCurrentDay(TheClock().Today());
}

namespace {
int dayTypeOf(TariffCache& cache, const QDate& Today) {
    const int result = DayOfWeekMondayFirst(Today);
    const QStringList& holidays = cachedHolidays(cache);
    if (holidays.isEmpty())
        return result;
    return holidays.contains(DateToStr(Today)) ? PublicHoliday : result;
}
} // namespace

int CalculateCurrentDay(const QDate& Today) {
    TRACK("Global Unit", "CalculateCurrentDay");
    return dayTypeOf(tariffCache(), Today);
}

int DetermineCurrentTimeZone() {
    TRACK("Global Unit", "DetermineCurrentTimeZone");
    return DetermineCurrentTimeZone(TheClock().Now());
}

int DetermineCurrentTimeZone(const QDateTime& Now) {
    TRACK("Global Unit", "DetermineCurrentTimeZone");
    // The day type and the minute come from the same moment, so a tick at
    // midnight never judges yesterday's zones by today's minute.
    TariffCache& cache = tariffCache();
    const CachedDay& day = cachedDay(cache, dayTypeOf(cache, Now.date()));
    NumberOfTimeZones = day.StoredCount;
    for (qsizetype i = 0; i < day.Zones.size(); ++i) {
        const CachedZone& zone = day.Zones[i];
        if (zone.HasMinutes && CheckIfInTimeZone(zone.StartMin, zone.EndMin, Now))
            return int(i) + 1;
    }
    return -1;
}

bool CheckTimeZoneOverLap(int StartMin, int EndMin, int DayType) {
    TRACK("Global Unit", "CheckTimeZoneOverLap");
    const ReadSnapshot snapshot;
    const int count = ReadZoneCount(DayType);
    for (int k = 1; k <= count; ++k) {
        int zoneStart = 0;
        int zoneEnd = 0;
        if (!ReadZoneMinutes(TimeZoneKey(DayType, k), zoneStart, zoneEnd))
            continue;
        // The proposed minutes StartMin .. EndMin - 1, wrapping at midnight;
        // at most one whole day, so minutes outside 0..1439 cannot make the
        // walk endless.
        int m = StartMin;
        for (int step = 0; step < 1440; ++step) {
            const bool inside =
                zoneEnd > zoneStart ? zoneStart < m && m < zoneEnd : m > zoneStart || m < zoneEnd;
            if (inside)
                return true;
            if (++m == 1440)
                m = 0;
            if (m == EndMin)
                break;
        }
    }
    return false;
}

const quint32 ZoneColours[11] = {0,        0x8080FF, 0xFFFF80, 0x80FF80, 0x80FFFF, 0xFF80FF,
                                 0x8080FF, 0xFFFF80, 0x80FF80, 0x80FFFF, 0xFF80FF};

quint32 ZoneColour(int Zone) {
    return Zone < 1 ? ZoneColours[1] : ZoneColours[(Zone - 1) % 10 + 1];
}

namespace {

void SetZoneControlsEnabled(bool Enabled) {
    if (AccountWindowView* window = AccountWindow()) {
        for (AccountControl control :
             {AccountControl::CostEdit, AccountControl::ConnectionEdit,
              AccountControl::MinimumChargeRadio, AccountControl::StandingChargeRadio})
            window->SetControlEnabled(control, Enabled);
    }
}

// 64 darker in each of red, green and blue.
quint32 Darker(quint32 Colour) {
    quint32 result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int channel = int((Colour >> shift) & 0xFF) - 0x40;
        result |= quint32(qMax(0, channel)) << shift;
    }
    return result;
}

} // namespace

void DrawPieChart() {
    TRACK("Global Unit", "DrawPieChart");
    if (PhoneChargesPageView* page = PhoneChargesPage())
        page->ClearPie();
}

void DrawTimeZonePie(int StartMinute, int EndMinute, quint32 Colour, bool Selected) {
    TRACK("Global Unit", "DrawTimeZonePie");
    if (PhoneChargesPageView* page = PhoneChargesPage())
        page->DrawPieSlice(StartMinute, EndMinute, Colour, Selected);
}

void UpdateTimeZoneList() {
    TRACK("Global Unit", "UpdateTimeZoneList");
    PhoneChargesPageView* page = PhoneChargesPage();
    if (!page)
        return;
    DrawPieChart();
    const int count = ReadZoneCount(DisplayedDayType);
    if (count > 0) {
        SetZoneControlsEnabled(true);
        SelectedTimeZone = 1;
        {
            const ReadSnapshot snapshot;
            for (int i = 1; i <= count; ++i) {
                int startMin = 0;
                int endMin = 0;
                if (!ReadZoneMinutes(TimeZoneKey(DisplayedDayType, i), startMin, endMin))
                    continue;
                if (startMin == endMin) {
                    startMin = 0;
                    endMin = 1440;
                }
                DrawTimeZonePie(startMin, endMin, ZoneColour(i), false);
            }
        }
        SelectTimeZone(1);
    } else {
        SelectedTimeZone = 0;
        SetZoneControlsEnabled(false);
        page->SetZoneEditText(AccountControl::CostEdit, QStringLiteral("0"));
        page->SetZoneEditText(AccountControl::ConnectionEdit, QStringLiteral("0"));
    }
    CurrentTimezonePresetName.clear();
    ReadRegString(StoredName::CurrentTimezonePresetName, UserKey(CurrentUser),
                  CurrentTimezonePresetName);
    page->SetTimezonePresetLabel(CurrentTimezonePresetName);
}

void SelectTimeZone(int ZoneIndex) {
    TRACK("Global Unit", "SelectTimeZone");
    PhoneChargesPageView* page = PhoneChargesPage();
    if (!page)
        return;
    const int count = ReadZoneCount(DisplayedDayType);
    // A zone beyond the count is no zone: selecting it would write the fee
    // type into a key that the tariff does not count.
    if (ZoneIndex < 1 || count == 0 || ZoneIndex > count)
        return;
    SelectedTimeZone = ZoneIndex;

    TimeZoneValues zone;
    readZone(TimeZoneKey(DisplayedDayType, ZoneIndex), zone);
    page->SetZoneEditText(AccountControl::CostEdit, FormatFixed(SafeStrToFloat(zone.Cost), 4, 5));
    page->SetConnectionFeeType(zone.ConnectionFeeType);
    page->SetZoneEditText(AccountControl::ConnectionEdit,
                          FormatFixed(SafeStrToFloat(zone.ConnectionFee), 4, 5));

    if (HighlightedTimeZone >= 1 && HighlightedTimeZone <= count) {
        int oldStart = 0, oldEnd = 0;
        if (ReadZoneMinutes(TimeZoneKey(DisplayedDayType, HighlightedTimeZone), oldStart, oldEnd))
            DrawTimeZonePie(oldStart, oldEnd, ZoneColour(HighlightedTimeZone), false);
    }
    DrawTimeZonePie(zone.StartTime, zone.EndTime, Darker(ZoneColour(ZoneIndex)), true);
    HighlightedTimeZone = ZoneIndex;

    SetZoneControlsEnabled(!((Restrictions & 1) != 0 && !IsAdmin));
}
