#pragma once
// The logged-in user's tariff: the day type of today, the zone in force and
// the overlap test of new zones. The tick's reads are served from memory
// while the store says nothing below the tariff changed, so an edit (by this
// program or another writer) counts from the next call. Each takes one clock reading; the forms
// with an explicit moment judge that moment.

#include <QDateTime>
#include <QList>
#include <QString>

bool CheckIfInTimeZone(int StartMin, int EndMin);
bool CheckIfInTimeZone(int StartMin, int EndMin, const QDateTime& Now);
// TDayType of today: 1 Monday .. 7 Sunday, 8 public holiday.
int CalculateCurrentDay();
int CalculateCurrentDay(const QDate& Today);
// Number of the zone in force, or -1.
int DetermineCurrentTimeZone();
int DetermineCurrentTimeZone(const QDateTime& Now);
// What the session is priced at in zone Zone of DayType of the logged-in
// user, as stored: missing values read as 0 and empty texts.
struct ZoneTariff {
    int FeeType = 0;
    QString Cost;
    QString Fee;
};
ZoneTariff ReadZoneTariff(int DayType, int Zone);

// A zone's price as numbers; the texts as SafeStrToFloat reads them (text
// that is no number is 0).
struct ZonePrice {
    int FeeType = 0; // 0: the fee is a minimum charge; else a base charge
    double Cost = 0; // per minute
    double Fee = 0;
};
ZonePrice ZonePriceOf(const ZoneTariff& Stored);

// What a session has been charged so far.
struct SessionCharge {
    double Cost = 0;
    int Seconds = 0;         // the length charged for
    bool FeeCharged = false; // a base charge was added
};
// The price rule. The charge once the session has run Seconds in all, the
// seconds beyond Charged.Seconds priced by Price. A minimum charge: the fee
// until the time cost passes it, then the time cost. A base charge: the fee
// once per session, also when a session reaches the zone from another,
// and the time cost on top. What was charged stays charged: a length below
// the last one adds nothing.
SessionCharge ChargeSession(const SessionCharge& Charged, const ZonePrice& Price, int Seconds);
// The cost of a session of Seconds priced by Price from its start: what the
// ticks of a session in that one zone charge.
double SessionPrice(const ZonePrice& Price, int Seconds);
// "User<n>\<day type name>\TimeZone<Zone>" of the logged-in user.
QString TimeZoneKey(int DayType, int Zone);
// The same of user User.
QString TimeZoneKey(int User, int DayType, int Zone);

// A zone's values as the tariff stores them.
struct TimeZoneValues {
    int StartTime = 0; // first minute, 0..1439
    int EndTime = 0;   // last minute, inclusive; equal to StartTime: the whole day
    QString Cost;      // per minute, money text
    QString ConnectionFee;
    int ConnectionFeeType = 0; // 0: the fee is a minimum charge; else added once
};
// Writes zone Zone of DayType of user User (the day's count is not
// touched). A caller that writes several holds one transaction around them.
void WriteTimeZone(int User, int DayType, int Zone, const TimeZoneValues& Values);
// Writes the number of zones of DayType of user User.
void WriteTimeZoneCount(int User, int DayType, int Count);
// The number of zones of DayType of user User, bounded by the day's keys
// (ReadBoundedKeyCount): a missing count is 0, one of 0 or less is returned
// as it is.
int ReadTimeZoneCount(int User, int DayType);
// The two minutes of zone Zone of DayType of user User; false when either is
// missing, which makes it no zone at all.
bool ReadTimeZoneMinutes(int User, int DayType, int Zone, int& StartMin, int& EndMin);
// The zones of DayType of user User as a copy or a preset takes them, in
// order, missing charges as 0 and empty texts: the ones ReadTimeZoneCount
// counts (at most MaxZonesPerDay) less each without its minutes, which is no
// zone (0 for a missing minute would make it a free whole-day zone); the
// zones after one left out move up a place.
QList<TimeZoneValues> ReadTimeZones(int User, int DayType);
// Adds a zone of the minutes given, costing nothing until its charges are
// entered, after the zones of DayType of user User and counts it, in one
// transaction; returns its number. A refused write throws RegistryError and
// changes nothing.
int AddTimeZone(int User, int DayType, int StartMin, int EndMin);
// Gives each of the day types Targets of user User the zones of Source as
// ReadTimeZones takes them, written over theirs, in one transaction: a
// refused write throws RegistryError and changes no day. Nothing to copy,
// or no target, writes nothing.
void CopyTimeZones(int User, int Source, const QList<int>& Targets);
// Removes zone Zone of DayType of user User: its key goes, the later zones
// move down by one and the count is rewritten, in one transaction; sets
// NumberOfTimeZones to the count as read less one. False (nothing changed)
// when the stored count does not reach Zone. A refused write throws
// RegistryError and changes nothing.
bool RemoveTimeZone(int User, int DayType, int Zone);
// A zone's money as the account window edits it, one value at a time.
enum class ZoneCharge { Cost, ConnectionFee };
void WriteTimeZoneCharge(int User, int DayType, int Zone, ZoneCharge Charge, const QString& Text);
void WriteTimeZoneFeeType(int User, int DayType, int Zone, int FeeType);
// The proposed band collides with a zone of DayType.
bool CheckTimeZoneOverLap(int StartMin, int EndMin, int DayType);

// Bounds of a tariff: no day has more zones than minutes, and no sane list
// of public holidays is longer. Larger stored counts are read as these.
constexpr int MaxZonesPerDay = 1440;
constexpr int MaxHolidays = 10000;

// The slice colours (0x00BBGGRR), entries 1..10; zone i is painted in
// entry i, and zones above 10 take the colours again in turn.
extern const quint32 ZoneColours[11];
quint32 ZoneColour(int Zone);

// The account window's tariff pie and zone edits for DisplayedDayType. Each
// does nothing without the window.
// The blank dial.
void DrawPieChart();
// One slice, clockwise from StartMinute to EndMinute, in Colour (0x00BBGGRR).
void DrawTimeZonePie(int StartMinute, int EndMinute, quint32 Colour, bool Selected);
// Redraws the whole pie, sets up the edits and selects zone 1.
void UpdateTimeZoneList();
// Makes ZoneIndex of the shown day the selected zone (0 or -1: none).
void SelectTimeZone(int ZoneIndex);
