#include "Totals.h"

#include "Extended.h"
#include "Periods.h"
#include "Registry.h"
#include "SessionList.h"
#include "Settings.h"
#include "State.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/Logging.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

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

void addSession(DayTotals& Day, const QString& Time, const QString& Cost) {
    Day.seconds += secondsText(Time);
    Day.timeValue += SafeStrToFloat(Time);
    Day.cost += StoredCost(Cost);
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
    } catch (const RegistryError& e) {
        // Value by value, so that a cost that cannot be read costs
        // nothing while the rest of the day still counts.
        qCWarning(lcSession, "The sessions of %s are read one value at a time: %s",
                  qPrintable(DateText), e.what());
        if (Records)
            Records->clear();
        return readEach(path, Records);
    }
}

int DayReader::boundedSessions(const QString& Path, const std::optional<RegValue>& Count) const {
    if (!Count || Count->type != RegType::Dword)
        return 0;
    NumberedItems sessions;
    for (const RegValue& value : m_store.values(Path))
        sessions.add(SessionNumberOfName(QStringView(value.name)));
    return BoundedCount(Count->dword, sessions);
}

DayTotals DayReader::readTogether(const QString& Path, QList<SessionRecord>* Records) {
    const auto values = m_store.readValues(Path, m_names);
    const auto& count = values[0];
    DayTotals day;
    if (!count || count->type != RegType::Dword)
        return day;
    const int together = sessionsTogether();
    const int fields = int(m_fields.size());
    // A count whose every session was read with it, each with a value of
    // its own, stands as it is; any other is bounded by the day's values.
    int sessions = count->dword;
    bool stands = sessions >= 0 && sessions <= together;
    for (int k = 1; stands && k <= sessions; ++k) {
        const int first = 1 + (k - 1) * fields;
        stands = std::any_of(values.begin() + first, values.begin() + first + fields,
                             [](const std::optional<RegValue>& value) { return bool(value); });
    }
    if (!stands)
        sessions = boundedSessions(Path, count);
    if (sessions <= 0)
        return day;
    day.sessions = sessions;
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
            record.Cost = StoredCost(cost);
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
    day.sessions = boundedSessions(Path, m_store.readValue(Path, m_names[0]));
    for (int k = 1; k <= day.sessions; ++k)
        addSingly(day, Path, k, Records);
    return day;
}

void DayReader::addSingly(DayTotals& Day, const QString& Path, int Session,
                          QList<SessionRecord>* Records) {
    const QString time = text(m_store.readValue(Path, SessionValueName(Session, sfTimeOnline)));
    // A cost that cannot be read costs nothing; the walk goes on.
    QString cost;
    try {
        cost = text(m_store.readValue(Path, SessionValueName(Session, sfCost)));
    } catch (const RegistryError& e) {
        qCWarning(lcSession, "The cost of session %d of %s counts nothing: %s", Session,
                  qPrintable(Path), e.what());
    }
    addSession(Day, time, cost);
    if (!Records)
        return;
    SessionRecord record;
    record.Session = Session;
    record.Seconds = secondsText(time);
    record.Cost = StoredCost(cost);
    if (m_fields.size() > 2) {
        // Times that cannot be read show as missing ones do.
        try {
            record.StartTime =
                text(m_store.readValue(Path, SessionValueName(Session, sfStartTime)));
            record.EndTime = text(m_store.readValue(Path, SessionValueName(Session, sfEndTime)));
        } catch (const RegistryError& e) {
            qCWarning(lcSession, "The times of session %d of %s show as missing: %s", Session,
                      qPrintable(Path), e.what());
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
            m_names.append(SessionValueName(k, field));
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

// Day keys' names as DateToStr writes them, folded as the store folds key
// names, for a short date picture of numbers and ASCII text: each day of a
// long walk is looked up by its name, and this writes it straight into
// bytes. A picture with names of days or months, or other text, is left to
// DateToStr. Read as DateToStr reads the picture.
class DayKeyWriter {
public:
    DayKeyWriter() = default;
    explicit DayKeyWriter(const FormatSettings& Settings) {
        const QString& picture = Settings.ShortDateFormat;
        QString text; // the text since the last field
        const auto endText = [&] {
            QByteArray bytes;
            for (const QChar c : std::as_const(text)) {
                if (c.unicode() >= 0x80)
                    return false;
                bytes += char(c >= u'A' && c <= u'Z' ? c.unicode() + 32 : c.unicode());
            }
            if (!bytes.isEmpty())
                m_pieces.append({0, 0, bytes});
            text.clear();
            return true;
        };
        qsizetype i = 0;
        while (i < picture.size()) {
            const QChar c = picture[i];
            if (c == u'\'' || c == u'"') {
                qsizetype j = i + 1;
                while (j < picture.size() && picture[j] != c)
                    text += picture[j++];
                i = j < picture.size() ? j + 1 : j;
                continue;
            }
            if (c == u'd' || c == u'M' || c == u'y') {
                int n = 1;
                while (i + n < picture.size() && picture[i + n] == c)
                    ++n;
                if (c != u'y' && n >= 3)
                    return; // a name
                if (!endText())
                    return;
                m_pieces.append({char(c.unicode()), n, {}});
                i += n;
                continue;
            }
            text += c == u'/' ? Settings.DateSeparator : c;
            ++i;
        }
        m_plain = endText();
    }

    // Day's name into Key; false when it is left to DateToStr.
    bool write(const QDate& Day, QVarLengthArray<char, 32>& Key) const {
        int year = 0, month = 0, day = 0;
        Day.getDate(&year, &month, &day);
        if (!m_plain || year < 0)
            return false;
        Key.clear();
        for (const Piece& piece : m_pieces) {
            switch (piece.field) {
            case 'y':
                if (piece.count <= 2)
                    number(year % 100, 2, Key);
                else
                    number(year, 4, Key);
                break;
            case 'M':
                number(month, piece.count, Key);
                break;
            case 'd':
                number(day, piece.count, Key);
                break;
            default:
                Key.append(piece.text.constData(), piece.text.size());
            }
        }
        return true;
    }

private:
    // Value in decimal, at least Width digits (leading zeros).
    static void number(int Value, int Width, QVarLengthArray<char, 32>& Key) {
        char digits[12];
        int n = 0;
        do {
            digits[n++] = char('0' + Value % 10);
            Value /= 10;
        } while (Value > 0);
        for (int k = n; k < Width; ++k)
            Key.append('0');
        while (n > 0)
            Key.append(digits[--n]);
    }

    struct Piece {
        char field; // 'd', 'M' or 'y'; 0 for text
        int count;  // how often the field's letter repeats
        QByteArray text;
    };
    QList<Piece> m_pieces;
    bool m_plain = false;
};

// Every day's totals of one user, read in one statement and kept until the
// store says something under the user's session records changed: the
// totals of all periods then cost a lookup a day, not a read a day.
struct DayTotalsCache {
    quint64 Store = 0; // identity
    int User = -1;
    QStringList Watched;
    quint64 Changes = 0;
    bool Loaded = false;
    qint64 DaysWalked = 0;              // by the day walk since the days last changed
    QHash<QByteArray, DayTotals> ByKey; // folded day-key name (UTF-8), days with sessions
    // The date formats the days below were named in, and the writer of
    // their names in them.
    QString DatePicture;
    QChar DateSeparator;
    QString DateNames;
    DayKeyWriter DayKeys;
    // The decimal separator the costs and times above were read with.
    QChar Decimal;
    QHash<qint64, DayTotals> ByDay; // Julian day; missing: not looked up yet
};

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

// The names the day walk compares, folded as the store hands them over.
const QByteArray FoldedSessionCount = FoldedStoredName(StoredName::NumberOfSessions);
const QByteArray FoldedSession = FoldedStoredName(StoredName::Session);
const QByteArray FoldedTimeOnline = FoldedStoredName(SessionFieldSuffix(sfTimeOnline));
const QByteArray FoldedCost = FoldedStoredName(SessionFieldSuffix(sfCost));

// Byte comparisons inline: every value of every day goes through them.
bool sameBytes(QByteArrayView A, QByteArrayView B) {
    return A.size() == B.size() && std::memcmp(A.data(), B.data(), size_t(A.size())) == 0;
}
bool startsWith(QByteArrayView Text, QByteArrayView Head) {
    return Text.size() >= Head.size() && sameBytes(Text.first(Head.size()), Head);
}

enum class SessionField { Other, TimeOnline, Cost };

// k of a value name as SessionNumberOfName gives it, and whether the name is
// "session<k>-time online" or "session<k>-cost" as DayReader names them.
// Every value of every day comes through here: a folded name is parsed in
// place, any other left to SessionNumberOfName.
int sessionValue(QByteArrayView Name, SessionField& Field) {
    Field = SessionField::Other;
    if (!startsWith(Name, FoldedSession))
        return SessionNumberOfName(Name);
    QByteArrayView rest;
    const int k = FoldedSessionNumber(Name, rest);
    if (sameBytes(rest, FoldedTimeOnline))
        Field = SessionField::TimeOnline;
    else if (sameBytes(rest, FoldedCost))
        Field = SessionField::Cost;
    return k;
}

// One session's figures as addSession takes them from its texts (the
// totals need no time online as a float).
struct SessionFigures {
    qint64 seconds = 0;
    double time = 0; // the time online as a float, as the charts read it
    double cost = 0;
};

// One day key's values as the store hands them over.
struct DayFields {
    qint64 keyId = 0;
    QByteArray key;
    std::optional<qint64> stored;   // the count as stored, when an integer
    NumberedItems present;          // the sessions its values carry
    QList<SessionFigures> sessions; // index k - 1
    SessionFigures& session(int Session) {
        if (sessions.size() < Session)
            sessions.resize(Session);
        return sessions[Session - 1];
    }
    // The day as DayReader reads it, when it has sessions.
    void addTo(QList<std::pair<QByteArray, DayTotals>>& Days) const {
        const int count = BoundedCount(stored, present);
        if (count <= 0)
            return;
        DayTotals day;
        day.sessions = count;
        for (qsizetype k = 0; k < qMin<qsizetype>(count, sessions.size()); ++k) {
            day.seconds += sessions[k].seconds;
            day.timeValue += sessions[k].time;
            day.cost += sessions[k].cost;
        }
        Days.emplace_back(key, day);
    }
};

// The days are read in up to this many runs at once.
constexpr int DayReadRuns = 4;

// All of the user's days as DayReader reads them, in one read. A change by
// another writer meanwhile may show in part: the caller looks for one.
void loadDays(RegistryStore& Store, const QString& SessionInfoPath,
              QHash<QByteArray, DayTotals>& ByKey) {
    // Each run has its own: they may be read at once.
    struct Run {
        DayFields day;
        QList<std::pair<QByteArray, DayTotals>> days;
    };
    std::vector<Run> runs(DayReadRuns);
    const int used = Store.readChildValues(
        SessionInfoPath, DayReadRuns, [&runs](int Run, const RegistryStore::ChildValue& value) {
            DayFields& day = runs[size_t(Run)].day;
            if (value.keyId != day.keyId) {
                day.addTo(runs[size_t(Run)].days);
                day.keyId = value.keyId;
                day.key = value.key.toByteArray();
                day.stored.reset();
                day.present = NumberedItems();
                day.sessions.clear();
            }
            if (sameBytes(value.name, FoldedSessionCount)) {
                if (value.type() == qint64(RegType::Dword))
                    day.stored = value.integer();
                return;
            }
            SessionField field = SessionField::Other;
            const int k = sessionValue(value.name, field);
            day.present.add(k);
            // The count comes first ("numberofsessions" sorts before
            // "session..."): sessions beyond it count nothing and take no
            // room, unless it is damaged below 0.
            if (field == SessionField::Other || !day.stored ||
                (*day.stored >= 0 && k > *day.stored) || value.type() != qint64(RegType::Sz))
                return;
            if (field == SessionField::Cost) {
                day.session(k).cost = StoredCostBytes(value.text());
            } else {
                SessionFigures& session = day.session(k);
                session.seconds = StoredSecondsBytes(value.text());
                session.time = StoredTimeBytes(value.text(), session.seconds);
            }
        });
    // Listed first and hashed at once, with no growing on the way.
    qsizetype count = 0;
    for (Run& run : runs) {
        run.day.addTo(run.days);
        count += run.days.size();
    }
    ByKey.clear();
    ByKey.reserve(count);
    for (int k = 0; k < used; ++k) {
        for (const auto& [key, totals] : runs[size_t(k)].days)
            ByKey.insert(key, totals);
    }
}

// Reading every day costs about as much as walking a year of them one by
// one, and reading a day costs less than walking it: a period or two
// (start-up's current period) is walked, and the days are read all at once
// only when more are asked for, or half the days the user has had records
// for.
constexpr qint64 DaysWorthWalking = 400;

qint64 daysWorthWalking() {
    const QDate created = StrToDate(UserCreationDate);
    if (!created.isValid())
        return DaysWorthWalking;
    return std::clamp<qint64>((created.daysTo(TheClock().Today()) + 1) / 2, 0, DaysWorthWalking);
}

// The cache made current for CurrentUser; nullptr when the Days asked for
// are better walked one by one.
DayTotalsCache* currentDays(qint64 Days) {
    DayTotalsCache& cache = dayCache();
    if (!RegistryObject)
        return nullptr;
    try {
        const QString path = ProductPath(SessionDayKey(CurrentUser, QString()));
        if (cache.Store != OpenStoreIdentity() || cache.User != CurrentUser ||
            cache.Watched.isEmpty()) {
            cache = DayTotalsCache{};
            cache.Store = OpenStoreIdentity();
            cache.User = CurrentUser;
            cache.Watched = {path};
        }
        const quint64 changes = RegistryObject->changesUnder(cache.Watched);
        if (changes != cache.Changes || Fmt().DecimalSeparator != cache.Decimal) {
            cache.Loaded = false;
            cache.Changes = changes;
            cache.Decimal = Fmt().DecimalSeparator;
            cache.DaysWalked = 0;
        }
        if (!cache.Loaded) {
            cache.DaysWalked += Days;
            if (cache.DaysWalked <= daysWorthWalking())
                return nullptr;
            cache.ByDay.clear();
            loadDays(*RegistryObject, path, cache.ByKey);
            cache.Changes = RegistryObject->changesUnder(cache.Watched);
            if (cache.Changes != changes)
                return nullptr; // changed while read: walk this time
            cache.Loaded = true;
        }
        // A date text with a backslash would name a key further down.
        if (DateToStr(QDate(2001, 12, 31)).contains(u'\\'))
            return nullptr;
        const FormatSettings& formats = Fmt();
        if (formats.ShortDateFormat != cache.DatePicture ||
            formats.DateSeparator != cache.DateSeparator || formats.LocaleName != cache.DateNames) {
            cache.ByDay.clear();
            cache.DatePicture = formats.ShortDateFormat;
            cache.DateSeparator = formats.DateSeparator;
            cache.DateNames = formats.LocaleName;
            cache.DayKeys = DayKeyWriter(formats);
        }
        return &cache;
    } catch (const RegistryError& e) {
        qCWarning(lcSession, "The days are walked one by one: %s", e.what());
        cache.Loaded = false;
        return nullptr;
    }
}

DayTotals cachedDay(DayTotalsCache& Cache, const QDate& Day) {
    const qint64 julian = Day.toJulianDay();
    auto it = Cache.ByDay.constFind(julian);
    if (it != Cache.ByDay.cend())
        return it.value();
    DayTotals totals;
    QVarLengthArray<char, 32> name;
    if (Cache.DayKeys.write(Day, name)) {
        totals = Cache.ByKey.value(QByteArray::fromRawData(name.constData(), name.size()));
    } else {
        const QString key = DateToStr(Day);
        QByteArray folded;
        if (asciiLower(key, folded))
            totals = Cache.ByKey.value(folded);
        else
            totals = Cache.ByKey.value(key.toCaseFolded().toUtf8());
    }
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
        if (cache->ByDay.isEmpty())
            cache->ByDay.reserve(start.daysTo(end));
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
        AccountSessions = saturated(sessions);
        AccountTimeOnline = saturated(seconds);
    }
    if (AccountWindowView* window = AccountWindow())
        window->SetStatusPanel(3, QStringLiteral("Account Cost : ") + FormatCurrency(AccountCost));
}

QList<SessionDay> ReadSessionDays(const QDate& Start, const QDate& End) {
    QList<SessionDay> days;
    if (ReadSessionDaysAtOnce(Start, End, days))
        return days;
    return WalkSessionDays(Start, End);
}

QList<SessionDay> WalkSessionDays(const QDate& Start, const QDate& End) {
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
    return days;
}

namespace {

// A report's walk over the logged-in user's days. One snapshot for the
// whole walk: consistent figures, and thousands of reads without a
// transaction each. Nothing is written, so it is simply dropped at the end.
class ReportWalk {
public:
    // Days: how many the walk will read, so that a long one reads them all
    // at once.
    ReportWalk(RegistryStore& Store, int Field, qint64 Days) : m_field(Field) {
        m_cache = currentDays(Days);
        if (!m_cache) {
            m_snapshot.emplace(Store, RegistryStore::Transaction::Read);
            m_reader.emplace(Store);
        }
    }
    // The day's sessions and its figure; the totals count the day.
    std::pair<int, double> read(const QDate& Day) {
        const DayTotals day = m_cache ? cachedDay(*m_cache, Day) : m_reader->read(DateToStr(Day));
        totals.Sessions += day.sessions;
        totals.Seconds += day.seconds;
        totals.Cost += day.cost;
        return {day.sessions, m_field == sfCost ? day.cost : day.timeValue};
    }
    ReportTotals totals;

private:
    DayTotalsCache* m_cache = nullptr;
    std::optional<RegistryStore::Transaction> m_snapshot;
    std::optional<DayReader> m_reader;
    int m_field;
};

} // namespace

ReportTotals ReadPeriodDayBars(const QDate& Start, const QDate& End, int Field,
                               const ReportBar& Bar) {
    if (!RegistryObject || !Start.isValid() || !End.isValid())
        return {};
    ReportWalk walk(*RegistryObject, Field, std::max<qint64>(Start.daysTo(End), 0));
    // By date, not by text, and without a limit on the days: the walk
    // always ends, and every day of the span gets its bar.
    for (QDate day = Start; day < End; day = day.addDays(1))
        Bar(walk.read(day).second);
    return walk.totals;
}

ReportTotals ReadMonthDayBars(int Month, int Year, int Field, const ReportBar& Bar) {
    if (!RegistryObject)
        return {};
    ReportWalk walk(*RegistryObject, Field, DaysPerMonth(Month, Year));
    for (int d = 1; d <= DaysPerMonth(Month, Year); ++d)
        Bar(walk.read(QDate(Year, Month, d)).second);
    return walk.totals;
}

ReportTotals ReadYearMonthBars(int Year, int Field, const ReportBar& Bar) {
    if (!RegistryObject)
        return {};
    ReportWalk walk(*RegistryObject, Field, QDate(Year, 1, 1).daysInYear());
    for (int m = 1; m <= 12; ++m) {
        double sum = 0;
        for (int d = 1; d <= DaysPerMonth(m, Year); ++d)
            sum += walk.read(QDate(Year, m, d)).second;
        Bar(sum);
    }
    return walk.totals;
}

ReportTotals ReadYearWeekdayBars(int Year, int Field, const ReportBar& Bar) {
    if (!RegistryObject)
        return {};
    ReportWalk walk(*RegistryObject, Field, QDate(Year, 1, 1).daysInYear());
    double sums[8] = {};
    int counts[8] = {};
    for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= DaysPerMonth(m, Year); ++d) {
            const QDate day(Year, m, d);
            const auto [sessions, value] = walk.read(day);
            if (sessions != 0) {
                const int w = DayOfWeekMondayFirst(day);
                ++counts[w];
                sums[w] += value;
            }
        }
    }
    for (int w = 1; w <= 7; ++w)
        Bar(counts[w] ? sums[w] / counts[w] : 0.0);
    return walk.totals;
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
    SessionsPageView::SessionList list;
    if (AccountPeriodRange(page->SelectedAccountPeriod(), page->AccountPeriodCount(), start, end))
        list = ReadSessionList(start, end, SeperateDays);

    // The last day's figures, before its rows go to the list: its last
    // row's daily total, and its sessions' time online.
    const bool reachesToday = !list.Days.isEmpty() && list.Days.last().Date >= TheClock().Today();
    double dayCost = 0;
    qint64 daySeconds = 0;
    for (qsizetype row = list.Rows.size() - 1; row >= 0; --row) {
        const SessionsPageView::SessionRow& session = list.Rows[row];
        if (session.Day < 0)
            continue;
        if (session.Day != list.Days.size() - 1)
            break;
        if (session.LastOfDay)
            dayCost = session.DailyTotal;
        daySeconds += session.Seconds;
    }
    // Figures only: the list makes the texts of the rows it shows.
    page->SetSessionRows(list, ShowGridLines);

    // Today's figures, when the list reaches today; a session opening
    // adds itself to them.
    if (!reachesToday) {
        DailyCost = 0;
        DailyTimeOnline = 0;
    } else {
        DailyCost = dayCost;
        DailyTimeOnline = saturated(daySeconds);
    }
}
