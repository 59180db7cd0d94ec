#include "SessionList.h"

#include "Registry.h"
#include "State.h"
#include "StoredNames.h"
#include "platform/Locale.h"
#include "platform/Logging.h"
#include "platform/RegistryStore.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

using SessionList = SessionsPageView::SessionList;
using SessionRow = SessionsPageView::SessionRow;
using StoredTime = SessionsPageView::StoredTime;

namespace {

// A day's rows in a list being made: one per session, then its separator.
template <typename Session>
void appendDay(SessionList& List, const QDate& Date, const QString& DateText, qsizetype Sessions,
               bool SeparateDays, double& ListTotal, const Session& SessionAt) {
    const int index = int(List.Days.size());
    List.Days.append({Date, DateText});
    double dayCost = 0;
    for (qsizetype i = 0; i < Sessions; ++i) {
        SessionRow& row = List.Rows.emplace_back();
        SessionAt(i, row);
        dayCost += row.Cost;
        ListTotal += row.Cost;
        row.Day = index;
        row.FirstOfDay = i == 0;
        row.LastOfDay = i == Sessions - 1;
        row.DailyTotal = dayCost;
        row.ListTotal = ListTotal;
    }
    if (SeparateDays)
        List.Rows.emplace_back();
}

QString twoDigits(int Value) {
    return QString(QChar(u'0' + Value / 10)) + QChar(u'0' + Value % 10);
}

} // namespace

SessionList MakeSessionList(QList<SessionDay>&& Days, bool SeparateDays) {
    SessionList list;
    list.Days.reserve(Days.size());
    qsizetype rows = 0;
    for (const SessionDay& day : Days)
        rows += day.Sessions.size() + (SeparateDays ? 1 : 0);
    list.Rows.reserve(rows);
    double listTotal = 0;
    for (SessionDay& day : Days) {
        appendDay(list, day.Date, day.DateText, day.Sessions.size(), SeparateDays, listTotal,
                  [&day](qsizetype i, SessionRow& row) {
                      SessionRecord& session = day.Sessions[i];
                      row.Session = session.Session;
                      row.Seconds = session.Seconds;
                      row.StartTime.Text = std::move(session.StartTime);
                      row.EndTime.Text = std::move(session.EndTime);
                      row.Cost = session.Cost;
                  });
    }
    return list;
}

QString StoredTimeText(const StoredTime& Time) {
    if (Time.Digits < 0)
        return Time.Text;
    return twoDigits(Time.Digits / 10000) + QLatin1Char(':') + twoDigits(Time.Digits / 100 % 100) +
           QLatin1Char(':') + twoDigits(Time.Digits % 100);
}

QString SessionListText(const SessionList& List, qsizetype Row, int Column) {
    if (Row < 0 || Row >= List.Rows.size())
        return QString();
    const SessionRow& row = List.Rows[Row];
    if (row.Day < 0 || row.Day >= List.Days.size())
        return QString();
    switch (Column) {
    case slDay:
        return row.FirstOfDay ? FormatDateTime(QStringLiteral("ddd"),
                                               QDateTime(List.Days[row.Day].Date, QTime(0, 0)))
                              : QString();
    case slDate:
        return List.Days[row.Day].DateText;
    case slStartTime:
        return StoredTimeText(row.StartTime);
    case slEndTime:
        return StoredTimeText(row.EndTime);
    case slTimeOnline:
        return OnlineIntegerToString(row.Seconds);
    case slSessionCost:
        return SessionCostText(row.Cost);
    case slDailyTotal:
        return row.LastOfDay ? FormatCurrency(row.DailyTotal) : QString();
    case slListTotal:
        return FormatCurrency(row.ListTotal);
    }
    return QString();
}

namespace {

// Reading every day at once costs about as much as walking a year of them
// one by one.
constexpr qint64 DaysWorthReadingAtOnce = 400;

const QByteArray FoldedSessionCount = FoldedStoredName(StoredName::NumberOfSessions);

// The values of a session the lists read, as DayReader names them.
enum { TimeField, CostField, StartField, EndField, ListFieldCount };
const QByteArray FoldedSuffixes[ListFieldCount] = {
    FoldedStoredName(SessionFieldSuffix(sfTimeOnline)),
    FoldedStoredName(SessionFieldSuffix(sfCost)), FoldedStoredName(SessionFieldSuffix(sfStartTime)),
    FoldedStoredName(SessionFieldSuffix(sfEndTime))};

// k of a session value's name "session<k>-..." as SessionNumberOfName reads
// it (0 for none), in one pass with Field: which of the list's values it is
// (-1 for any other).
int sessionOfName(QByteArrayView Name, int& Field) {
    Field = -1;
    QByteArrayView rest;
    const int k = FoldedSessionNumber(Name, rest);
    for (int f = 0; k != 0 && f < ListFieldCount; ++f) {
        if (rest == QByteArrayView(FoldedSuffixes[f])) {
            Field = f;
            break;
        }
    }
    return k;
}

bool isAscii(QByteArrayView Text) {
    return std::all_of(Text.begin(), Text.end(), [](char c) { return uchar(c) < 0x80; });
}

// A stored text's bytes as DayReader reads the text: too long a text is
// missing.
QString textOf(QByteArrayView Text) {
    const QString text = isAscii(Text) ? QString::fromLatin1(Text) : QString::fromUtf8(Text);
    return text.size() > RegistryStore::MaxStringLength ? QString() : text;
}

bool isDigit(char C) {
    return C >= '0' && C <= '9';
}

// "hh:mm:ss" (any two digits each) as its digits; any other text as it is.
StoredTime storedTimeOf(QByteArrayView Text) {
    StoredTime time;
    if (Text.size() == 8 && Text[2] == ':' && Text[5] == ':' &&
        std::all_of(Text.begin(), Text.end(), [](char c) { return c == ':' || isDigit(c); })) {
        const auto two = [&Text](qsizetype i) {
            return (Text[i] - '0') * 10 + (Text[i + 1] - '0');
        };
        time.Digits = (two(0) * 100 + two(3)) * 100 + two(6);
    } else {
        time.Text = textOf(Text);
    }
    return time;
}

struct ReadSession {
    int Seconds = 0;
    double Cost = 0;
    StoredTime StartTime, EndTime;
};

// One day key's values as the store hands them over.
struct ReadDay {
    qint64 KeyId = 0;
    qsizetype KeyAt = 0, KeySize = 0; // its name in its run's Keys
    std::optional<qint64> Stored;     // the count as stored, when an integer
    NumberedItems Present;            // the sessions its values carry
    qsizetype First = 0, Read = 0;    // its sessions in its run's Sessions

    // The sessions listed, as DayReader bounds them.
    int count() const { return std::max(0, BoundedCount(Stored, Present)); }
};

// What one run of the read hands over, every day's values side by side: no
// day or session takes an allocation of its own.
struct ReadRun {
    std::vector<ReadDay> Days;
    std::vector<ReadSession> Sessions;
    QByteArray Keys;

    void add(const RegistryStore::ChildValue& Value) {
        if (Days.empty() || Days.back().KeyId != Value.keyId) {
            ReadDay& day = Days.emplace_back();
            day.KeyId = Value.keyId;
            day.KeyAt = Keys.size();
            day.KeySize = Value.key.size();
            day.First = qsizetype(Sessions.size());
            Keys.append(Value.key);
        }
        ReadDay& day = Days.back();
        if (Value.name == QByteArrayView(FoldedSessionCount)) {
            if (Value.type() == qint64(RegType::Dword))
                day.Stored = Value.integer();
            return;
        }
        int field = -1;
        const int k = sessionOfName(Value.name, field);
        day.Present.add(k);
        // The count comes first ("numberofsessions" sorts before
        // "session..."): sessions beyond it are never listed and take no
        // room, unless it is damaged below 0.
        if (k == 0 || field < 0 || !day.Stored || (*day.Stored >= 0 && k > *day.Stored) ||
            Value.type() != qint64(RegType::Sz))
            return;
        if (day.Read < k) {
            Sessions.resize(size_t(day.First + k));
            day.Read = k;
        }
        ReadSession& session = Sessions[size_t(day.First + k - 1)];
        const QByteArrayView text = Value.text();
        switch (field) {
        case TimeField:
            session.Seconds = int(StoredSecondsBytes(text));
            break;
        case CostField:
            session.Cost = StoredCostBytes(text);
            break;
        case StartField:
            session.StartTime = storedTimeOf(text);
            break;
        case EndField:
            session.EndTime = storedTimeOf(text);
            break;
        }
    }
    QByteArray key(const ReadDay& Day) const {
        return QByteArray::fromRawData(Keys.constData() + Day.KeyAt, Day.KeySize);
    }
    // Session k of Day, or none when none of its values was read.
    const ReadSession* session(const ReadDay& Day, int k) const {
        return k <= Day.Read ? &Sessions[size_t(Day.First + k - 1)] : nullptr;
    }
};

// The days are read in up to this many runs at once.
constexpr int DayReadRuns = 4;

// The days of a span by the names of their keys: each day's date text, and
// the day of each key name (folded as the store folds names).
struct DayNames {
    QStringList Texts;
    QByteArray Folded; // every day's, side by side
    QHash<QByteArray, qsizetype> ByKey;
    // Whether every day names a key of its own right below "Session Info":
    // a text that is empty, holds a backslash (a key further down) or is
    // another day's too is read as the walk reads it.
    bool Apart = true;

    DayNames(const QDate& Start, qint64 Days) {
        Texts.reserve(Days);
        qsizetype bytes = 0;
        for (qint64 i = 0; i < Days; ++i) {
            Texts.append(DateToStr(Start.addDays(i)));
            const QString& text = Texts.last();
            if (text.isEmpty() || text.contains(u'\\')) {
                Apart = false;
                return;
            }
            bytes += text.size();
        }
        // The names first, then the keys into them: the buffer no longer
        // moves.
        Folded.reserve(bytes);
        std::vector<qsizetype> ends;
        ends.reserve(size_t(Days));
        for (const QString& text : Texts) {
            if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
                for (const QChar c : text) {
                    const char16_t unit = c.unicode();
                    Folded.append(char(unit >= u'A' && unit <= u'Z' ? unit + 32 : unit));
                }
            } else {
                Folded.append(text.toCaseFolded().toUtf8());
            }
            ends.push_back(Folded.size());
        }
        ByKey.reserve(Days);
        qsizetype begin = 0;
        for (qint64 i = 0; i < Days; ++i) {
            const QByteArray key =
                QByteArray::fromRawData(Folded.constData() + begin, ends[size_t(i)] - begin);
            begin = ends[size_t(i)];
            if (ByKey.contains(key)) {
                Apart = false;
                return;
            }
            ByKey.insert(key, i);
        }
    }
};

// Every day of the logged-in user read at once, then taken in date order
// from Start up to End: Reserve gets the number of days that have sessions
// and of their sessions, then Day each such day, with its run and its
// count. False, having given nothing, as for ReadSessionDaysAtOnce.
template <typename Sizes, typename Each>
bool readDaysAtOnce(const QDate& Start, const QDate& End, const Sizes& Reserve, const Each& Day) {
    if (!RegistryObject || !Start.isValid() || !End.isValid() ||
        Start.daysTo(End) <= DaysWorthReadingAtOnce)
        return false;
    // Texts that name no key of their own come from the format, and show
    // in its first day's.
    if (const QString first = DateToStr(Start); first.isEmpty() || first.contains(u'\\'))
        return false;
    RegistryStore& store = *RegistryObject;
    const QString path = ProductPath(SessionDayKey(CurrentUser, QString()));
    const QStringList watched{path};
    const qint64 span = Start.daysTo(End);

    // The days' names are made while the store reads.
    std::optional<DayNames> names;
    std::exception_ptr namesFailed;
    std::jthread naming([&] {
        try {
            names.emplace(Start, span);
        } catch (...) {
            namesFailed = std::current_exception();
        }
    });
    std::vector<ReadRun> runs(DayReadRuns);
    try {
        const quint64 changes = store.changesUnder(watched);
        store.readChildValues(path, DayReadRuns,
                              [&runs](int Run, const RegistryStore::ChildValue& Value) {
                                  runs[size_t(Run)].add(Value);
                              });
        // The runs are snapshots of their own: a write meanwhile may show in
        // part, and the days are then walked in one snapshot.
        if (store.changesUnder(watched) != changes)
            return false;
    } catch (const RegistryError& e) {
        qCWarning(lcSession, "The sessions are read day by day: %s", e.what());
        return false;
    }
    naming.join();
    if (namesFailed)
        std::rethrow_exception(namesFailed);
    if (!names->Apart)
        return false;

    struct Found {
        const ReadRun* run = nullptr;
        const ReadDay* day = nullptr;
        int count = 0;
    };
    std::vector<Found> byDay(static_cast<size_t>(span));
    qsizetype days = 0, sessions = 0;
    for (const ReadRun& run : runs) {
        for (const ReadDay& day : run.Days) {
            const qsizetype i = names->ByKey.value(run.key(day), -1);
            if (i < 0)
                continue;
            byDay[size_t(i)] = {&run, &day, day.count()};
            days += byDay[size_t(i)].count > 0 ? 1 : 0;
            sessions += byDay[size_t(i)].count;
        }
    }
    Reserve(days, sessions);
    for (qint64 i = 0; i < span; ++i) {
        const Found& found = byDay[size_t(i)];
        if (found.count > 0)
            Day(Start.addDays(i), names->Texts[i], *found.run, *found.day, found.count);
    }
    SessionCount = byDay.back().count;
    return true;
}

} // namespace

bool ReadSessionDaysAtOnce(const QDate& Start, const QDate& End, QList<SessionDay>& Days) {
    QList<SessionDay> days;
    const bool read = readDaysAtOnce(
        Start, End, [&days](qsizetype Days, qsizetype) { days.reserve(Days); },
        [&days](const QDate& Date, const QString& DateText, const ReadRun& Run, const ReadDay& Day,
                int Count) {
            SessionDay& day = days.emplace_back();
            day.Date = Date;
            day.DateText = DateText;
            day.Sessions.resize(Count);
            for (int k = 1; k <= Count; ++k) {
                SessionRecord& record = day.Sessions[k - 1];
                record.Session = k;
                if (const ReadSession* s = Run.session(Day, k)) {
                    record.StartTime = StoredTimeText(s->StartTime);
                    record.EndTime = StoredTimeText(s->EndTime);
                    record.Seconds = s->Seconds;
                    record.Cost = s->Cost;
                }
            }
        });
    if (read)
        Days = std::move(days);
    return read;
}

SessionList ReadSessionList(const QDate& Start, const QDate& End, bool SeparateDays) {
    SessionList list;
    double listTotal = 0;
    const bool read = readDaysAtOnce(
        Start, End,
        [&](qsizetype Days, qsizetype Sessions) {
            list.Days.reserve(Days);
            list.Rows.reserve(Sessions + (SeparateDays ? Days : 0));
        },
        [&](const QDate& Date, const QString& DateText, const ReadRun& Run, const ReadDay& Day,
            int Count) {
            appendDay(list, Date, DateText, Count, SeparateDays, listTotal,
                      [&Run, &Day](qsizetype i, SessionRow& row) {
                          row.Session = int(i) + 1;
                          if (const ReadSession* s = Run.session(Day, row.Session)) {
                              row.Seconds = s->Seconds;
                              row.StartTime = s->StartTime;
                              row.EndTime = s->EndTime;
                              row.Cost = s->Cost;
                          }
                      });
        });
    if (read)
        return list;
    return MakeSessionList(WalkSessionDays(Start, End), SeparateDays);
}
