#include "Totals.h"

#include "Extended.h"
#include "Periods.h"
#include "Registry.h"
#include "Settings.h"
#include "State.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

#include <QHash>
#include <sqlite3.h>

#include <limits>

namespace {

// More sessions than seconds in a day cannot have been recorded: a larger
// count is damage and reads as missing, like any absurd stored value.
constexpr int MaxSessionsPerDay = 86400;

int secondsText(const QString& Text) {
    bool ok = false;
    const int seconds = Text.trimmed().toInt(&ok);
    return ok ? seconds : 0;
}

int saturated(qint64 Value) {
    constexpr qint64 low = std::numeric_limits<int>::min();
    constexpr qint64 high = std::numeric_limits<int>::max();
    return int(qBound(low, Value, high));
}

// Sessions whose fields come with the day's count: as many as the busiest
// day so far, within reason; any further ones are read singly.
constexpr int MaxTogether = 64;

QString text(const std::optional<RegValue>& Value) {
    if (!Value || Value->type != RegType::Sz || Value->text.size() > RegistryStore::MaxStringLength)
        return QString();
    return Value->text;
}

QString name(int Session, int Field) {
    return QStringLiteral("Session%1%2").arg(Session).arg(SessionFieldSuffix(Field));
}

void addSession(DayTotals& Day, const QString& Time, const QString& Cost) {
    Day.seconds += secondsText(Time);
    Day.timeValue += SafeStrToFloat(Time);
    Day.cost += SafeStrToFloat(Cost);
}

// Commits a read snapshot rather than rolling it back, which would forget
// the store's cached key ids. Nothing was written, so a commit refused
// because an enclosing transaction failed loses nothing.
void endSnapshot(RegistryStore::Transaction& Snapshot) {
    try {
        Snapshot.commit();
    } catch (const RegistryError&) {
    }
}

} // namespace

DayReader::DayReader(const RegistryStore& Store, bool WithTimes)
    : m_store(Store), m_prefix(ProductPath(SessionDayKey(CurrentUser, QString()))) {
    m_fields = {sfTimeOnline, sfCost};
    if (WithTimes)
        m_fields << sfStartTime << sfEndTime;
    growTogether(4);
}

DayTotals DayReader::read(const QString& DateText, QList<SessionRecord>* Records) {
    const QString path = m_prefix + DateText;
    if (Records)
        Records->clear();
    try {
        return readTogether(path, Records);
    } catch (const RegistryError&) {
        // Value by value, so that a cost that cannot be read costs
        // nothing while the rest of the day still counts.
        if (Records)
            Records->clear();
        return readEach(path, Records);
    }
}

DayTotals DayReader::readTogether(const QString& Path, QList<SessionRecord>* Records) {
    const auto values = m_store.readValues(Path, m_names);
    const auto& count = values[0];
    DayTotals day;
    if (!count || count->type != RegType::Dword || count->dword <= 0 ||
        count->dword > MaxSessionsPerDay)
        return day;
    day.sessions = count->dword;
    const int together = sessionsTogether();
    const int fields = int(m_fields.size());
    if (Records)
        Records->reserve(day.sessions);
    for (int k = 1; k <= day.sessions; ++k) {
        if (k > together) {
            addSingly(day, Path, k, Records);
            continue;
        }
        const int first = 1 + (k - 1) * fields;
        const QString time = text(values[first]);
        const QString cost = text(values[first + 1]);
        addSession(day, time, cost);
        if (Records) {
            SessionRecord record;
            record.Session = k;
            record.Seconds = secondsText(time);
            record.Cost = SafeStrToFloat(cost);
            if (fields > 2) {
                record.StartTime = text(values[first + 2]);
                record.EndTime = text(values[first + 3]);
            }
            Records->append(record);
        }
    }
    growTogether(day.sessions);
    return day;
}

DayTotals DayReader::readEach(const QString& Path, QList<SessionRecord>* Records) {
    DayTotals day;
    const auto count = m_store.readValue(Path, m_names[0]);
    if (!count || count->type != RegType::Dword || count->dword <= 0 ||
        count->dword > MaxSessionsPerDay)
        return day;
    day.sessions = count->dword;
    for (int k = 1; k <= day.sessions; ++k)
        addSingly(day, Path, k, Records);
    return day;
}

void DayReader::addSingly(DayTotals& Day, const QString& Path, int Session,
                          QList<SessionRecord>* Records) {
    const QString time = text(m_store.readValue(Path, name(Session, sfTimeOnline)));
    // A cost that cannot be read costs nothing; the walk goes on.
    QString cost;
    try {
        cost = text(m_store.readValue(Path, name(Session, sfCost)));
    } catch (const RegistryError&) {
    }
    addSession(Day, time, cost);
    if (!Records)
        return;
    SessionRecord record;
    record.Session = Session;
    record.Seconds = secondsText(time);
    record.Cost = SafeStrToFloat(cost);
    if (m_fields.size() > 2) {
        // Times that cannot be read show as missing ones do.
        try {
            record.StartTime = text(m_store.readValue(Path, name(Session, sfStartTime)));
            record.EndTime = text(m_store.readValue(Path, name(Session, sfEndTime)));
        } catch (const RegistryError&) {
        }
    }
    Records->append(record);
}

int DayReader::sessionsTogether() const {
    return int(m_names.size() - 1) / int(m_fields.size());
}

void DayReader::growTogether(int Sessions) {
    for (int k = sessionsTogether() + 1; k <= qMin(Sessions, MaxTogether); ++k) {
        for (const int field : m_fields)
            m_names.append(name(k, field));
    }
}

QString OnlineIntegerToString(int Seconds) {
    // One sign in front for a negative span, as the minutes texts have it.
    const qint64 total = Seconds;
    const qint64 magnitude = total < 0 ? -total : total;
    const qint64 h = magnitude / 3600;
    const qint64 m = magnitude % 3600 / 60;
    const qint64 s = magnitude % 60;
    return QString::asprintf("%s%.2lld:%.2lld:%.2lld", total < 0 ? "-" : "", h, m, s);
}

void CalculateDailyTotals() {
    TRACK("Global Unit", "CalculateDailyTotals");
    DailyCost = 0;
    DailyTimeOnline = 0;
    if (!RegistryObject)
        return;
    const DayTotals today = DayReader(*RegistryObject).read(DateToStr(TheClock().Today()));
    DailyCost = today.cost;
    DailyTimeOnline = saturated(today.seconds);
}

namespace {

// Every day's totals of one user, read in one statement and kept until the
// store says something under the user's session records changed: the
// totals of all periods then cost a lookup a day, not a read a day.
struct DayTotalsCache {
    RegistryStore* Store = nullptr;
    int User = -1;
    QStringList Watched;
    quint64 Changes = 0;
    bool Loaded = false;
    qint64 DaysWalked = 0;           // by the day walk since the days last changed
    QHash<QString, DayTotals> ByKey; // folded day-key name, days with sessions
    QString DateProbe;               // the date format the days were named in
    QHash<qint64, DayTotals> ByDay;  // Julian day; missing: not looked up yet
};

// The connection whose close the cache hears of: a store opened later may
// sit at the same address, and its count of changes starts afresh.
sqlite3* WatchedConnection = nullptr;

void noFunction(sqlite3_context*, int, sqlite3_value**) {}

void connectionClosed(void* Db) {
    if (WatchedConnection == Db)
        WatchedConnection = nullptr;
}

// Whether Db is the connection watched before; if not, it is watched from
// now on.
bool sameConnection(sqlite3* Db) {
    if (Db && Db == WatchedConnection)
        return true;
    WatchedConnection = nullptr;
    if (Db && sqlite3_create_function_v2(Db, "wendrel_totals_watch", 0, SQLITE_UTF8, Db, noFunction,
                                         nullptr, nullptr, connectionClosed) == SQLITE_OK)
        WatchedConnection = Db;
    return false;
}

DayTotalsCache& dayCache() {
    static DayTotalsCache cache;
    return cache;
}

bool asciiLower(const QString& Name, QByteArray& Folded) {
    Folded.resize(Name.size());
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        if (c >= 0x80)
            return false;
        Folded[i] = char(c >= u'A' && c <= u'Z' ? c + 32 : c);
    }
    return true;
}

class Statement {
public:
    Statement(sqlite3* Db, const char* Sql) {
        if (sqlite3_prepare_v2(Db, Sql, -1, &m_st, nullptr) != SQLITE_OK)
            throw RegistryError("prepare");
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool next() {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw RegistryError("step");
        return false;
    }
    sqlite3_stmt* operator*() const { return m_st; }

private:
    sqlite3_stmt* m_st = nullptr;
};

// "session<k>-time online" or "session<k>-cost" as DayReader names them
// (k written without leading zeros): k, and whether it is the cost; 0 else.
int sessionField(QByteArrayView Name, bool& IsCost) {
    constexpr QByteArrayView head("session");
    if (!Name.startsWith(head))
        return 0;
    qsizetype i = head.size();
    if (i >= Name.size() || Name[i] < '1' || Name[i] > '9')
        return 0;
    qint64 k = 0;
    for (; i < Name.size() && Name[i] >= '0' && Name[i] <= '9'; ++i) {
        k = k * 10 + (Name[i] - '0');
        if (k > MaxSessionsPerDay)
            return 0;
    }
    const QByteArrayView rest = Name.sliced(i);
    if (rest == QByteArrayView("-time online"))
        IsCost = false;
    else if (rest == QByteArrayView("-cost"))
        IsCost = true;
    else
        return 0;
    return int(k);
}

// One day key's values as the statement hands them over.
struct DayFields {
    QString key;
    int count = 0;               // 0: no readable count
    QList<QString> times, costs; // index k - 1
    void clear() {
        count = 0;
        times.clear();
        costs.clear();
    }
    void set(QList<QString>& Field, int Session, QString Value) {
        if (Field.size() < Session)
            Field.resize(Session);
        Field[Session - 1] = std::move(Value);
    }
    // The day as DayReader reads it, when it has sessions.
    void addTo(QHash<QString, DayTotals>& ByKey) const {
        if (count == 0)
            return;
        DayTotals day;
        day.sessions = count;
        for (int k = 1; k <= count; ++k)
            addSession(day, times.value(k - 1), costs.value(k - 1));
        ByKey.insert(key, day);
    }
};

// All of the user's days as DayReader reads them, in one read transaction.
// False when they cannot be read that way (the day walk then does it).
bool loadDays(RegistryStore& Store, const QString& SessionInfoPath,
              QHash<QString, DayTotals>& ByKey) {
    ByKey.clear();
    sqlite3* db = Store.handle();
    if (!db)
        return false;
    RegistryStore::Transaction snapshot(Store, RegistryStore::Transaction::Read);
    qint64 id = 0;
    QByteArray folded;
    for (const QString& name : splitRegPath(SessionInfoPath)) {
        if (!asciiLower(name, folded))
            return false;
        Statement find(db, "SELECT id FROM keys WHERE parent = ?1 AND name_fold = ?2");
        sqlite3_bind_int64(*find, 1, id);
        sqlite3_bind_text(*find, 2, folded.constData(), int(folded.size()), SQLITE_STATIC);
        if (!find.next()) {
            endSnapshot(snapshot);
            return true; // no sessions recorded
        }
        id = sqlite3_column_int64(*find, 0);
    }
    // Each day's values must come together, or a day met twice would be
    // counted by halves: the order says so (the key index already walks it,
    // so nothing is sorted). The names are sorted out here, cheaper than in
    // the statement.
    Statement all(db, "SELECT k.id, k.name_fold, v.name_fold, v.type, v.data FROM keys k "
                      "JOIN vals v ON v.key_id = k.id WHERE k.parent = ?1 ORDER BY k.name_fold");
    sqlite3_bind_int64(*all, 1, id);
    DayFields day;
    qint64 dayId = -1;
    while (all.next()) {
        sqlite3_stmt* row = *all;
        const qint64 keyId = sqlite3_column_int64(row, 0);
        if (keyId != dayId) {
            day.addTo(ByKey);
            day.clear();
            dayId = keyId;
            day.key = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 1)),
                                        sqlite3_column_bytes(row, 1));
        }
        const QByteArrayView valueName(reinterpret_cast<const char*>(sqlite3_column_text(row, 2)),
                                       sqlite3_column_bytes(row, 2));
        const qint64 type = sqlite3_column_int64(row, 3);
        if (valueName == QByteArrayView("numberofsessions")) {
            if (type == qint64(RegType::Dword) && sqlite3_column_type(row, 4) == SQLITE_INTEGER) {
                const qint64 n = sqlite3_column_int64(row, 4);
                if (n > 0 && n <= MaxSessionsPerDay)
                    day.count = int(n);
            }
            continue;
        }
        bool isCost = false;
        const int k = sessionField(valueName, isCost);
        if (k == 0 || type != qint64(RegType::Sz))
            continue;
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(row, 4));
        QString value = data ? QString::fromUtf8(data, sqlite3_column_bytes(row, 4)) : QString();
        if (value.size() > RegistryStore::MaxStringLength)
            continue;
        day.set(isCost ? day.costs : day.times, k, std::move(value));
    }
    day.addTo(ByKey);
    endSnapshot(snapshot);
    return true;
}

// Reading every day costs about as much as walking a year of them one by
// one: a period or two (start-up's current period) is walked, and the days
// are read all at once only when more are asked for.
constexpr qint64 DaysWorthWalking = 400;

// The cache made current for CurrentUser; nullptr when the Days asked for
// are better walked one by one.
DayTotalsCache* currentDays(qint64 Days) {
    DayTotalsCache& cache = dayCache();
    if (!RegistryObject)
        return nullptr;
    try {
        const QString path = ProductPath(SessionDayKey(CurrentUser, QString()));
        if (!sameConnection(RegistryObject->handle()) || cache.Store != RegistryObject ||
            cache.User != CurrentUser || cache.Watched.isEmpty()) {
            cache = DayTotalsCache{};
            cache.Store = RegistryObject;
            cache.User = CurrentUser;
            cache.Watched = {path};
        }
        const quint64 changes = RegistryObject->changesUnder(cache.Watched);
        if (changes != cache.Changes) {
            cache.Loaded = false;
            cache.Changes = changes;
            cache.DaysWalked = 0;
        }
        if (!cache.Loaded) {
            cache.DaysWalked += Days;
            if (cache.DaysWalked <= DaysWorthWalking)
                return nullptr;
            cache.ByDay.clear();
            if (!loadDays(*RegistryObject, path, cache.ByKey))
                return nullptr;
            cache.Changes = RegistryObject->changesUnder(cache.Watched);
            if (cache.Changes != changes)
                return nullptr; // changed while read: walk this time
            cache.Loaded = true;
        }
        // A date text with a backslash would name a key further down.
        const QString probe = DateToStr(QDate(2001, 12, 31));
        if (probe.contains(u'\\'))
            return nullptr;
        if (probe != cache.DateProbe) {
            cache.ByDay.clear();
            cache.DateProbe = probe;
        }
        return &cache;
    } catch (const RegistryError&) {
        cache.Loaded = false;
        return nullptr;
    }
}

DayTotals cachedDay(DayTotalsCache& Cache, const QDate& Day) {
    const qint64 julian = Day.toJulianDay();
    auto it = Cache.ByDay.constFind(julian);
    if (it != Cache.ByDay.cend())
        return it.value();
    const QString key = DateToStr(Day);
    QByteArray folded;
    DayTotals totals;
    if (asciiLower(key, folded))
        totals = Cache.ByKey.value(QString::fromLatin1(folded));
    else
        totals = Cache.ByKey.value(key.toCaseFolded());
    Cache.ByDay.insert(julian, totals);
    return totals;
}

} // namespace

void CalculateAccountTotals(const QString& StartDate, const QString& EndDate) {
    TRACK("Global Unit", "CalculateAccountTotals");
    AccountSessions = 0;
    AccountCost = 0;
    AccountTimeOnline = 0;
    const QDate start = StrToDate(StartDate);
    const QDate end = StrToDate(EndDate);
    DayTotalsCache* cache =
        start.isValid() && end.isValid() && start < end ? currentDays(start.daysTo(end)) : nullptr;
    if (cache) {
        qint64 sessions = 0, seconds = 0;
        for (QDate day = start; day < end; day = day.addDays(1)) {
            const DayTotals totals = cachedDay(*cache, day);
            SessionCount = totals.sessions;
            sessions += totals.sessions;
            seconds += totals.seconds;
            AccountCost += totals.cost;
        }
        AccountSessions = saturated(sessions);
        AccountTimeOnline = saturated(seconds);
    } else if (start.isValid() && end.isValid() && RegistryObject) {
        // One snapshot for the whole walk: consistent figures, and thousands
        // of reads without a transaction each.
        RegistryStore::Transaction snapshot(*RegistryObject, RegistryStore::Transaction::Read);
        DayReader reader(*RegistryObject);
        qint64 sessions = 0, seconds = 0;
        // Stepping by date, not by text: the walk always ends, and at once
        // when the end is not after the start.
        for (QDate day = start; day < end; day = day.addDays(1)) {
            const DayTotals totals = reader.read(DateToStr(day));
            SessionCount = totals.sessions;
            sessions += totals.sessions;
            seconds += totals.seconds;
            AccountCost += totals.cost;
        }
        endSnapshot(snapshot);
        AccountSessions = saturated(sessions);
        AccountTimeOnline = saturated(seconds);
    }
    if (AccountWindowView* window = AccountWindow())
        window->SetStatusPanel(3, QStringLiteral("Account Cost : ") + FormatCurrency(AccountCost));
}

QList<SessionDay> ReadSessionDays(const QDate& Start, const QDate& End) {
    QList<SessionDay> days;
    if (!Start.isValid() || !End.isValid() || !RegistryObject)
        return days;
    RegistryStore::Transaction snapshot(*RegistryObject, RegistryStore::Transaction::Read);
    DayReader reader(*RegistryObject, true);
    QList<SessionRecord> records;
    // By date, not by text: the walk ends at the end day whatever the texts.
    for (QDate day = Start; day < End; day = day.addDays(1)) {
        const QString dateText = DateToStr(day);
        SessionCount = reader.read(dateText, &records).sessions;
        if (!records.isEmpty())
            days.append(SessionDay{day, dateText, records});
    }
    endSnapshot(snapshot);
    return days;
}

bool AccountPeriodRange(int Item, int Count, QDate& Start, QDate& End) {
    Start = End = QDate();
    const int periods = int(AccountPeriods.size()) - 1;
    if (Item > 0 && Item <= periods) {
        Start = AccountPeriods[Item].StartDate;
        End = AccountPeriods[Item].EndDate;
    } else if (Item == 0 && periods >= 1) {
        Start = AccountPeriods[1].StartDate;
        End = AccountPeriods[qBound(1, Count - 1, periods)].EndDate;
    }
    return Start.isValid() && End.isValid();
}

QString SessionCostText(double Cost) {
    return FormatCurrency(Cost, SavedCurrencyDecimals == 0 ? 0 : SavedCurrencyDecimals + 1);
}

namespace {

// The hourglass over the account window while the list is filled, also
// when the fill fails.
class BusyWindow {
public:
    explicit BusyWindow(AccountWindowView& Window) : m_window(Window) { m_window.SetBusy(true); }
    ~BusyWindow() { m_window.SetBusy(false); }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    AccountWindowView& m_window;
};

} // namespace

void UpdateSessionInfoList() {
    TRACK("Global Unit", "UpdateSessionInfoList");
    AccountWindowView* window = AccountWindow();
    SessionsPageView* page = SessionsPage();
    if (!window || !page)
        return;
    BusyWindow busy(*window);
    // Logged out, the list keeps what it shows.
    if (!LoggedIn)
        return;

    QDate start, end;
    QList<SessionDay> days;
    if (AccountPeriodRange(page->SelectedAccountPeriod(), page->AccountPeriodCount(), start, end))
        days = ReadSessionDays(start, end);

    QList<SessionsPageView::SessionRow> rows;
    qsizetype rowCount = 0;
    for (const SessionDay& day : days)
        rowCount += day.Sessions.size() + (SeperateDays ? 1 : 0);
    rows.reserve(rowCount);
    double listTotal = 0;
    double dayCost = 0;
    qint64 daySeconds = 0;
    for (const SessionDay& day : days) {
        dayCost = 0;
        daySeconds = 0;
        for (qsizetype i = 0; i < day.Sessions.size(); ++i) {
            const SessionRecord& session = day.Sessions[i];
            dayCost += session.Cost;
            daySeconds += session.Seconds;
            listTotal += session.Cost;
            SessionsPageView::SessionRow row;
            if (i == 0)
                row.Day = FormatDateTime(QStringLiteral("ddd"), QDateTime(day.Date, QTime(0, 0)));
            row.Date = day.DateText;
            row.StartTime = session.StartTime;
            row.EndTime = session.EndTime;
            row.TimeOnline = OnlineIntegerToString(session.Seconds);
            row.SessionCost = SessionCostText(session.Cost);
            if (i == day.Sessions.size() - 1)
                row.DailyTotal = FormatCurrency(dayCost);
            row.ListTotal = FormatCurrency(listTotal);
            row.Session = session.Session;
            rows.append(std::move(row));
        }
        if (SeperateDays)
            rows.append(SessionsPageView::SessionRow{});
    }
    page->SetSessionRows(rows, ShowGridLines);

    // Today's figures, when the list reaches today; a session opening
    // adds itself to them.
    if (days.isEmpty() || days.last().Date < TheClock().Today()) {
        DailyCost = 0;
        DailyTimeOnline = 0;
    } else {
        DailyCost = dayCost;
        DailyTimeOnline = saturated(daySeconds);
    }
}
