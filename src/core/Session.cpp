#include "Session.h"

#include "Alarms.h"
#include "Dialup.h"
#include "Extended.h"
#include "Monitor.h"
#include "Periods.h"
#include "Programs.h"
#include "Registry.h"
#include "SessionRecords.h"
#include "Settings.h"
#include "StoredNames.h"
#include "Tariff.h"
#include "Totals.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/Logging.h"
#include "platform/MessageLayer.h"
#include "platform/Sound.h"

#include <algorithm>
#include <array>
#include <exception>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

qint64 SessionStartTime = 0;
QDate SessionDate;
int SessionStartDayType = 0;
int SessionStartTimeZone = -1;
double SessionCost = 0;
int LastChargedSeconds = 0;
qint64 LastUpdateTime = 0;
bool ConnectionFeeCharged = false;
double AccountCostAtSessionStart = 0;
double DailyCostAtSessionStart = 0;
int DailyTimeAtSessionStart = 0;
QTime SessionEndTime;
QDate SessionEndDate;

namespace {

// The clock steps of this session that the tamper guard could not undo (the
// clock may not be set): the session's time is the clock less these.
qint64 UnsetClockSteps = 0;

qint64 sessionNowMs() {
    return TheClock().nowUtcMs() - UnsetClockSteps;
}

QString clockText(const QDateTime& Moment) {
    return FormatDateTime(QStringLiteral("hh:nn:ss"), Moment);
}

// The texts of the open session's record at End, and the fields they go to.
constexpr int RecordFields[] = {sfStartTime, sfEndTime, sfEndDate, sfTimeOnline, sfCost};
constexpr int RecordFieldCount = int(std::size(RecordFields));
// The end's texts: they follow the clock, not the session.
constexpr bool isEndField(int Index) {
    return RecordFields[Index] == sfEndTime || RecordFields[Index] == sfEndDate;
}
using RecordTexts = std::array<QString, RecordFieldCount>;
// Where the text of Field stands among them.
constexpr int textOf(int Field) {
    for (int i = 0; i < RecordFieldCount; ++i) {
        if (RecordFields[i] == Field)
            return i;
    }
    return -1;
}

// The start's text, made again only for another start, zone or separator:
// the start does not move, and making it costs a zone conversion a tick.
const QString& startTimeText() {
    static bool made = false;
    static qint64 start = 0;
    static QTimeZone zone;
    static QChar separator;
    static QString text;
    const QTimeZone clockZone = TheClock().zone();
    if (!made || start != SessionStartTime || zone != clockZone ||
        separator != Fmt().TimeSeparator) {
        text = clockText(TheClock().toLocal(SessionStartTime));
        made = true;
        start = SessionStartTime;
        zone = clockZone;
        separator = Fmt().TimeSeparator;
    }
    return text;
}

// A day's text as DateToStr writes it, made again only for another day or
// date format: the record's day and end date are the same all day long.
class DayText {
public:
    const QString& operator()(const QDate& Day) {
        const FormatSettings& fs = Fmt();
        if (!m_made || m_day != Day || m_picture != fs.ShortDateFormat ||
            m_separator != fs.DateSeparator || m_locale != fs.LocaleName) {
            m_text = DateToStr(Day);
            m_made = true;
            m_day = Day;
            m_picture = fs.ShortDateFormat;
            m_separator = fs.DateSeparator;
            m_locale = fs.LocaleName;
        }
        return m_text;
    }

private:
    bool m_made = false;
    QDate m_day;
    QString m_picture;
    QChar m_separator;
    QString m_locale;
    QString m_text;
};

DayText EndDateText;
DayText SessionDateText;

RecordTexts recordTexts(const QDateTime& End) {
    return {startTimeText(), clockText(End), EndDateText(End.date()),
            QString::number(SessionSeconds), FloatToStr(SessionCost)};
}

// Whether the open session is counted in its day's "NumberOfSessions": a
// session that opens while the store refuses writes is timed from its real
// start all the same, and counted with its first record that goes through.
bool SessionCounted = false;

// The records of closed sessions that the store refused, oldest first,
// kept until it accepts writes again: the whole record of the closing, and
// the count of a session that never was counted. Any write of a session
// record writes these first, in the same transaction, so the days keep
// their order and nothing is counted twice.
struct KeptRecord {
    int User = 0;
    QDate Date;
    QString DateText; // its day's key
    int Number = 0;   // k within the day; 0: not counted yet
    RecordTexts Texts;
};
std::vector<KeptRecord> KeptRecords;

// Writes the kept records inside the caller's transaction: they may be
// forgotten only once it has committed. Throws RegistryError when refused.
void writeKeptRecords() {
    for (const KeptRecord& record : KeptRecords) {
        const QString key = SessionDayKey(record.User, record.DateText);
        int number = record.Number;
        if (number == 0) {
            number = ReadSessionCount(key) + 1;
            WriteRegInteger(StoredName::NumberOfSessions, key, number);
        }
        for (int i = 0; i < RecordFieldCount; ++i)
            WriteRegString(SessionValueName(number, RecordFields[i]), key, record.Texts[i]);
    }
}

// The kept records in a transaction of their own; false when refused.
bool tryKeptRecords() {
    if (KeptRecords.empty())
        return true;
    try {
        StoreTransaction transaction;
        writeKeptRecords();
        transaction.commit();
    } catch (const RegistryError&) {
        return false;
    }
    KeptRecords.clear();
    return true;
}

// The record as this program last committed it, trusted while the store
// says nothing below its day key changed since: a tick that would write the
// same texts writes nothing, and a tick writes only the texts that moved.
struct WrittenRecord {
    bool Valid = false;
    quint64 Store = 0; // identity
    int User = 0;
    QString DateText;
    int Count = 0;
    quint64 Changes = 0;
    RecordTexts Texts;
};
WrittenRecord Written;

// The store path of the open session's day key (its date as text), made
// again only for another day or user.
const QStringList& recordKey(const QString& DateText) {
    static QStringList path;
    static QString date;
    static int user = -1;
    if (date != DateText || user != CurrentUser || path.isEmpty()) {
        path = {ProductPath(SessionDayKey(CurrentUser, DateText))};
        date = DateText;
        user = CurrentUser;
    }
    return path;
}

quint64 recordKeyChanges(const QString& DateText) {
    return RegistryObject->changesUnder(recordKey(DateText));
}

bool writtenRecordHolds(const QString& DateText) {
    return Written.Valid && Written.Store == OpenStoreIdentity() && Written.User == CurrentUser &&
           Written.DateText == DateText && Written.Changes == recordKeyChanges(DateText);
}

// Writes the open session's record (the number of its date key's last
// session), each text only where the stored record is not known to hold it
// already. The whole record is written in one transaction, so a crash
// leaves the record of one moment and never a mix of two; a record that
// already holds every text commits nothing.
//
// The end (time and date) moves at the clock's whole second, the time
// online at the session's, which falls anywhere in the clock's second: a
// tick a few ms either side of one of them would split them into two syncs
// a second. With EndMayWait a moved end alone is left unwritten: the time
// online moves once every 1000 ms of the session and writes it with the
// rest, so the session commits once a second whatever the timer's jitter,
// and the stored end is never more than a second behind. A kill loses at
// most the end of the ticks since that write; the closing writes the last
// end.
void writeSessionRecord(const QDateTime& End, bool EndMayWait) {
    if (!RegistryObject)
        throw RegistryError("The Wendrel database is not open.");
    const QString dateText = SessionDateText(SessionDate);
    const RecordTexts texts = recordTexts(End);
    const bool known = SessionCounted && KeptRecords.empty() && writtenRecordHolds(dateText);
    const auto same = [&](bool EndToo) {
        for (int i = 0; i < RecordFieldCount; ++i) {
            if ((EndToo || !isEndField(i)) && Written.Texts[i] != texts[i])
                return false;
        }
        return true;
    };
    if (known && same(!EndMayWait)) {
        SessionCount = Written.Count;
        return;
    }
    Written.Valid = false;
    StoreTransaction transaction;
    // Older sessions first, so that a session counted here comes after them.
    writeKeptRecords();
    if (known) {
        SessionCount = Written.Count;
    } else if (!SessionCounted) {
        // The number and the record together: a crash between them would
        // leave a counted session without a record. Bounded by the records
        // the day holds: a damaged count can neither overflow nor skip far
        // ahead.
        SessionCount = ReadSessionCount(SessionRecordKey(SessionDate)) + 1;
        WriteRegInteger(StoredName::NumberOfSessions, SessionRecordKey(SessionDate), SessionCount);
    } else {
        SessionCount = 0;
        ReadRegInteger(StoredName::NumberOfSessions, SessionRecordKey(SessionDate), SessionCount);
    }
    // The value names of this session's record, made once per session.
    static int namesCount = -1;
    static QString names[RecordFieldCount];
    if (namesCount != SessionCount) {
        for (int i = 0; i < RecordFieldCount; ++i)
            names[i] = SessionValueName(SessionCount, RecordFields[i]);
        namesCount = SessionCount;
    }
    const QString& key = recordKey(dateText).constFirst();
    for (int i = 0; i < RecordFieldCount; ++i) {
        if (!known || Written.Texts[i] != texts[i])
            RegistryObject->writeString(key, names[i], texts[i]);
    }
    // Taken before the commit, which moves no count of this connection's.
    const quint64 changes = recordKeyChanges(dateText);
    transaction.commit();
    SessionCounted = true;
    KeptRecords.clear();
    Written = {true, OpenStoreIdentity(), CurrentUser, dateText, SessionCount, changes, texts};
}

// Keeps the closing's record, which the store refused, until it accepts
// writes again. A counted session is the last of its day (a later one of
// the day is counted only after this record is written), so its number is
// the day's count, as the ticks take it.
void keepClosingRecord(const QDateTime& End) {
    KeptRecord record{CurrentUser, SessionDate, SessionDateText(SessionDate), 0, recordTexts(End)};
    if (SessionCounted) {
        record.Number = Written.Valid ? Written.Count : SessionCount;
        try {
            ReadRegInteger(StoredName::NumberOfSessions, SessionRecordKey(SessionDate),
                           record.Number);
        } catch (const RegistryError&) {
            // Unreadable too: the number of its last write stands.
        }
    }
    KeptRecords.push_back(std::move(record));
    SessionCounted = false;
    Written.Valid = false;
}

// What the kept records of the logged-in user add to the totals of the
// store: the whole record of a session never counted, the rest of one
// whose last ticks were refused.
void addKeptRecordsToTotals(const QDate& Today) {
    const QDate accountStart = StrToDate(AccountStartDate);
    const QDate accountEnd = StrToDate(AccountEndDate);
    for (const KeptRecord& record : KeptRecords) {
        if (record.User != CurrentUser)
            continue;
        qint64 seconds = record.Texts[textOf(sfTimeOnline)].toInt();
        double cost = StoredCost(record.Texts[textOf(sfCost)]);
        if (record.Number != 0) {
            const SessionRecord stored =
                ReadSessionRecord(record.User, record.DateText, record.Number);
            seconds -= stored.Seconds;
            cost -= stored.Cost;
        }
        if (record.Date == Today) {
            DailyCost += cost;
            DailyTimeOnline = int(
                std::clamp<qint64>(DailyTimeOnline + seconds, 0, std::numeric_limits<int>::max()));
        }
        if (record.Date >= accountStart && record.Date < accountEnd)
            AccountCost += cost;
    }
}

void updateSession();

// An unreadable tariff keeps the defaults.
void readTariff(int DayType, int Zone, ZonePrice& Into) {
    try {
        Into = ZonePriceOf(ReadZoneTariff(DayType, Zone));
    } catch (const std::exception& e) {
        // The tick goes on, priced at the defaults.
        qCWarning(lcSession, "The tariff of zone %d of day type %d cannot be read: %s", Zone,
                  DayType, e.what());
    }
}

// The start zone's tariff as it was when the session opened: zones edited,
// removed or loaded meanwhile must not reprice the open session.
ZonePrice StartTariff;

} // namespace

QString SessionRecordKey(const QDate& Date) {
    return SessionDayKey(CurrentUser, DateToStr(Date));
}

void OpenSession() {
    TRACK("Global Unit", "OpenSession");
    if (!LoggedIn)
        return;
    // One reading of the clock for the whole opening, so the zone, the day
    // and the start all describe the same moment.
    const qint64 nowMs = TheClock().nowUtcMs();
    const QDateTime now = TheClock().toLocal(nowMs);

    CurrentTimeZone = DetermineCurrentTimeZone(now);
    if (CurrentTimeZone == -1) {
        if (!NoTimeZoneWarned) {
            NoTimeZoneWarned = true;
            const TickBehindBox behind;
            MessageDlg(QStringLiteral("There is no timezone defined for the current time. "
                                      "Session cannot be opened."),
                       MsgDlgType::Information, mbOK);
        }
        return;
    }

    ResetAlarmFireCounts();

    // Records the store refused earlier go first, so that the totals read
    // them. Still refused, they are added to the totals below, and the
    // first update tries them again.
    tryKeptRecords();
    CalculateDailyTotals();
    CalculateAccountTotals(AccountStartDate, AccountEndDate);
    addKeptRecordsToTotals(now.date());
    SessionCost = 0;
    AccountCostAtSessionStart = AccountCost;
    DailyCostAtSessionStart = DailyCost;
    DailyTimeAtSessionStart = DailyTimeOnline;

    ConnectionStatsValid = false;
    ReceivedDelta = 0;
    PrevBytesReceived = 0;
    // The sending side too, so the first ticks show no rate left over from
    // the previous session.
    TransmittedDelta = 0;
    PrevBytesTransmitted = 0;
    IdleCheckSeconds = 0;
    IdleCheckBytes = 0;
    LastChargedSeconds = 0;
    LastUpdateTime = 0;
    UnsetClockSteps = 0;

    SessionStartTime = nowMs - qint64(ModemCorrectionFactor) * 1000;
    SessionDate = now.date();
    SessionStartDayType = CalculateCurrentDay(now.date());
    // The zone found above: a second lookup could cross a minute boundary
    // into a gap and price the whole session at nothing. The daily totals
    // read above stand: nothing has been written since, and the first
    // update sets DailyCost and DailyTimeOnline from them.
    SessionStartTimeZone = CurrentTimeZone;
    StartTariff = ZonePrice();
    readTariff(SessionStartDayType, SessionStartTimeZone, StartTariff);
    SessionOpen = true;
    SessionCounted = false;
    Written.Valid = false;

    // The first update counts the session and writes its record. A store
    // that refuses them leaves the session open and timed from now: the
    // first update that goes through counts it and writes its record. The
    // user is told only once the opening is done, since ticks run behind
    // the box.
    bool refused = false;
    try {
        updateSession();
    } catch (const RegistryError&) {
        refused = true;
    } catch (...) {
        SessionOpen = false;
        throw;
    }
    if (!refused)
        StoreWriteSucceeded();

    if (ShowFloatingWindow) {
        if (FloatingWindowView* floating = FloatingWindow())
            floating->ShowMonitor();
    }

    UpdateSessionCommands();
    ShowOnlineDetectionMark();
    if (AccountWindow()) {
        if (SessionStartDayType == DisplayedDayType)
            SelectTimeZone(SessionStartTimeZone);
        UpdateSessionInfoList();
    }

    if (PlaySoundOnConnect)
        PlaySoundFile(ConnectionSound);
    if (!ProgramRunOnFullConnect)
        RunSessionPrograms();
    if (refused)
        TellUnwritableStore();
}

namespace {

// The update itself; throws when the record can't be written, so that the
// opening can leave its transaction unfinished.
void updateSession() {
    qint64 nowMs = sessionNowMs();

    // Instants are UTC, so a daylight-saving change is no step here. A step
    // of a minute or more, or any step back, puts the clock back to the
    // previous update; the tick then goes on at that moment. A clock that
    // may not be set keeps its step, and the session's time leaves it out.
    if (LastUpdateTime != 0 && CheckClockTamper) {
        const qint64 step = nowMs - LastUpdateTime;
        if (step < 0 || step >= 60 * 1000) {
            UnsetClockSteps = TheClock().setUtcMs(LastUpdateTime) ? 0 : UnsetClockSteps + step;
            nowMs = LastUpdateTime;
            Messages().beep();
        }
    }
    const QDateTime now = TheClock().toLocal(nowMs);

    // A store that cannot be written (locked past the timeout) still prices
    // the tick and fails it at the record.
    const qint64 elapsedMs = nowMs - SessionStartTime + 1000;
    SessionSeconds = elapsedMs > 0 ? int(elapsedMs / 1000) : 0;
    LastUpdateTime = nowMs;

    ZonePrice tariff;
    if (SessionChargesStartTimeZone)
        tariff = StartTariff;
    else
        readTariff(CalculateCurrentDay(now.date()), CurrentTimeZone, tariff);

    const SessionCharge charge = ChargeSession(
        {SessionCost, LastChargedSeconds, ConnectionFeeCharged}, tariff, SessionSeconds);
    SessionCost = charge.Cost;
    LastChargedSeconds = charge.Seconds;
    ConnectionFeeCharged = charge.FeeCharged;
    AccountCost = AccountCostAtSessionStart + SessionCost;
    DailyCost = DailyCostAtSessionStart + SessionCost;
    DailyTimeOnline = DailyTimeAtSessionStart + SessionSeconds;

    if (AccountWindowView* window = AccountWindow()) {
        window->SetStatusPanel(1, "Time online : " + OnlineIntegerToString(SessionSeconds));
        window->SetStatusPanel(2, "Session Cost : " + SessionCostText(SessionCost));
        window->SetStatusPanel(3, "Account Cost : " + FormatCurrency(AccountCost));
    }

    // A refused record fails the update once the windows show the figures
    // the session goes on with.
    std::exception_ptr refused;
    try {
        writeSessionRecord(now, true);
    } catch (const RegistryError&) {
        refused = std::current_exception();
    }

    // A session not counted yet has no row of its own.
    SessionsPageView* page = SessionCounted ? SessionsPage() : nullptr;
    if (page) {
        SessionsPageView::SessionRow live;
        live.StartTime.Text = clockText(TheClock().toLocal(SessionStartTime));
        live.EndTime.Text = clockText(now);
        live.Seconds = SessionSeconds;
        live.Cost = SessionCost;
        live.DailyTotal = DailyCost;
        live.ListTotal = AccountCost;
        page->UpdateLiveSessionRow(DateToStr(SessionDate), live);
    }

    UpdateSessionMonitor();
    if (refused)
        std::rethrow_exception(refused);
}

} // namespace

void UpdateSessionInformation() {
    TRACK("Global Unit", "UpdateSessionInformation");
    const bool catchingUp = !SessionCounted || !KeptRecords.empty();
    try {
        updateSession();
    } catch (const RegistryError&) {
        // The session goes on in memory; the next tick that can write
        // rewrites the whole record.
        TellUnwritableStore();
        return;
    }
    StoreWriteSucceeded();
    // Sessions recorded only now: the list shows them.
    if (catchingUp && AccountWindow())
        UpdateSessionInfoList();
}

namespace {

// What the floating window's texts show, and the formats they are made in.
struct MonitorFigures {
    int Seconds = 0;
    double Cost = 0;
    double Account = 0;
    double Daily = 0;
    double Received = 0;
    double Transmitted = 0;
    bool CostsFirst = false;
    bool ShowAccount = false, ShowDaily = false, ShowReceived = false, ShowTransmitted = false;
    QString Currency;
    int CurrencyFormat = 0;
    int NegativeFormat = 0;
    int Decimals = 0;
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    bool operator==(const MonitorFigures&) const = default;
};

MonitorFigures monitorFigures() {
    const FormatSettings& fs = Fmt();
    return {SessionSeconds,
            SessionCost,
            AccountCost,
            DailyCost,
            ReceivedDelta,
            TransmittedDelta,
            ShowCostsBeforeTime,
            ShowMonitorAccountCost,
            ShowMonitorDailyCost,
            ShowMonitorReceived,
            ShowMonitorTransmitted,
            fs.CurrencyString,
            fs.CurrencyFormat,
            fs.NegCurrFormat,
            fs.CurrencyDecimals,
            fs.DecimalSeparator,
            fs.ThousandSeparator};
}

// The shown texts of the floating window, made again only when a figure,
// a format or a choice of texts moved: the time online moves once a
// second, the ticks come twice.
struct MonitorTexts {
    bool Made = false;
    MonitorFigures Figures;
    QString Timer, Account, Daily, Received, Transmitted;
};

const MonitorTexts& monitorTexts() {
    static MonitorTexts texts;
    MonitorFigures figures = monitorFigures();
    if (texts.Made && texts.Figures == figures)
        return texts;
    const QString cost = FormatCurrency(SessionCost);
    const QString time = OnlineIntegerToString(SessionSeconds);
    texts.Timer =
        ShowCostsBeforeTime ? "Cost " + cost + "  Time " + time : "Time " + time + "  Cost " + cost;
    if (ShowMonitorAccountCost)
        texts.Account = "Account " + FormatCurrency(AccountCost);
    if (ShowMonitorDailyCost)
        texts.Daily = "Daily " + FormatCurrency(DailyCost);
    if (ShowMonitorReceived)
        texts.Received =
            "Rec " + FormatFixed(ReceivedDelta / ConnectionPollIntervalMs, 2, 2) + "K/S";
    if (ShowMonitorTransmitted)
        texts.Transmitted =
            "Tran " + FormatFixed(TransmittedDelta / ConnectionPollIntervalMs, 2, 2) + "K/S";
    texts.Figures = std::move(figures);
    texts.Made = true;
    return texts;
}

} // namespace

// Every tick gives the window its texts, so that one laid out again with
// its samples shows the figures from the next tick; a text the window holds
// already changes nothing there.
void UpdateSessionMonitor() {
    TRACK("Global Unit", "UpdateSessionMonitor");
    if (!ShowTaskBarWindow)
        return;
    FloatingWindowView* floating = FloatingWindow();
    if (!floating)
        return;
    const MonitorTexts& texts = monitorTexts();
    floating->SetMonitorText(QStringLiteral("TimerFloatingText"), texts.Timer);
    if (ShowMonitorAccountCost)
        floating->SetMonitorText(QStringLiteral("AccountText"), texts.Account);
    if (ShowMonitorDailyCost)
        floating->SetMonitorText(QStringLiteral("DailyText"), texts.Daily);
    if (ShowMonitorReceived)
        floating->SetMonitorText(QStringLiteral("ReceivedText"), texts.Received);
    if (ShowMonitorTransmitted)
        floating->SetMonitorText(QStringLiteral("TransmittedText"), texts.Transmitted);
}

void CloseSession() {
    TRACK("Global Unit", "CloseSession");
    if (!SessionOpen)
        return;
    SessionOpen = false;
    ClockCorrected = false;
    NoTimeZoneWarned = false;
    ConnectionFeeCharged = false;

    const QDateTime now = TheClock().toLocal(sessionNowMs());
    SessionEndTime = now.time();
    SessionEndDate = now.date();
    // The figures of the last update: closing prices nothing more. A record
    // that can't be written is kept and written as soon as the store
    // accepts writes again; the rest of the closing still runs, so the
    // line's end and every exit path go on, and the user is told once it
    // has: ticks run behind the box and may open the next session, which
    // the rest of this closing must not touch.
    bool recorded = true;
    try {
        writeSessionRecord(now, false);
        StoreWriteSucceeded();
    } catch (const RegistryError&) {
        recorded = false;
        keepClosingRecord(now);
    }

    UpdateSessionCommands();
    ShowOnlineDetectionMark();
    if (AccountWindow())
        UpdateSessionInfoList();
    if (FloatingWindowView* floating = FloatingWindow())
        floating->HideMonitor();
    if (MainWindowView* main = MainWindow())
        main->SetApplicationTitle(QStringLiteral("Wendrel"));

    CloseSessionPrograms();
    if (PlaySoundOnDisconnect)
        PlaySoundFile(DisconnectionSound);
    CheckEndOfAccountPeriod();
    if (!recorded)
        TellUnwritableStore();
}

void UpdateSessionCommands() {
    if (TrayMenuView* tray = TrayMenu()) {
        tray->SetTrayItemEnabled(TrayItem::OpenSession, !SessionOpen);
        tray->SetTrayItemEnabled(TrayItem::CloseSession, SessionOpen);
    }
    if (AccountWindowView* window = AccountWindow()) {
        window->SetControlEnabled(AccountControl::Opensession1, !SessionOpen);
        window->SetControlEnabled(AccountControl::ToolButton3, !SessionOpen);
        window->SetControlEnabled(AccountControl::CloseSession1, SessionOpen);
        window->SetControlEnabled(AccountControl::ToolButton6, SessionOpen);
    }
}

bool SessionRecordsKept() {
    return !KeptRecords.empty();
}

bool WriteKeptSessionRecords() {
    if (KeptRecords.empty())
        return true;
    if (!tryKeptRecords()) {
        TellUnwritableStore();
        return false;
    }
    StoreWriteSucceeded();
    if (AccountWindow())
        UpdateSessionInfoList();
    return true;
}

void WriteKeptSessionRecordsAtExit() {
    if (WriteKeptSessionRecords())
        return;
    for (const KeptRecord& record : KeptRecords)
        qCWarning(lcSession,
                  "The record of a session of user %d on %s (start %s, end %s %s, %s seconds "
                  "online, cost %s) could not be written and is lost.",
                  record.User, qPrintable(record.DateText),
                  qPrintable(record.Texts[textOf(sfStartTime)]),
                  qPrintable(record.Texts[textOf(sfEndDate)]),
                  qPrintable(record.Texts[textOf(sfEndTime)]),
                  qPrintable(record.Texts[textOf(sfTimeOnline)]),
                  qPrintable(record.Texts[textOf(sfCost)]));
}

bool SessionIsCounted() {
    return SessionOpen && SessionCounted;
}

void ForgetKeptSessionRecords() {
    KeptRecords.clear();
    SessionCounted = false;
}
