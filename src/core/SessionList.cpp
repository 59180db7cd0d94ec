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
#include <optional>
#include <vector>

SessionsPageView::SessionList MakeSessionList(QList<SessionDay>&& Days, bool SeparateDays) {
    SessionsPageView::SessionList list;
    list.Days.reserve(Days.size());
    qsizetype rowCount = 0;
    for (const SessionDay& day : Days)
        rowCount += day.Sessions.size() + (SeparateDays ? 1 : 0);
    list.Rows.reserve(rowCount);
    double listTotal = 0;
    for (SessionDay& day : Days) {
        const int index = int(list.Days.size());
        list.Days.append({day.Date, std::move(day.DateText)});
        double dayCost = 0;
        const qsizetype sessions = day.Sessions.size();
        for (qsizetype i = 0; i < sessions; ++i) {
            SessionRecord& session = day.Sessions[i];
            dayCost += session.Cost;
            listTotal += session.Cost;
            SessionsPageView::SessionRow row;
            row.Day = index;
            row.Session = session.Session;
            row.FirstOfDay = i == 0;
            row.LastOfDay = i == sessions - 1;
            row.Seconds = session.Seconds;
            row.StartTime = std::move(session.StartTime);
            row.EndTime = std::move(session.EndTime);
            row.Cost = session.Cost;
            row.DailyTotal = dayCost;
            row.ListTotal = listTotal;
            list.Rows.append(std::move(row));
        }
        if (SeparateDays)
            list.Rows.append(SessionsPageView::SessionRow{});
    }
    return list;
}

QString SessionListText(const SessionsPageView::SessionList& List, qsizetype Row, int Column) {
    if (Row < 0 || Row >= List.Rows.size())
        return QString();
    const SessionsPageView::SessionRow& row = List.Rows[Row];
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
        return row.StartTime;
    case slEndTime:
        return row.EndTime;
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

// The names as the store hands them over: folded, UTF-8.
QByteArray foldedName(const QString& Name) {
    return Name.toLower().toLatin1();
}
const QByteArray FoldedSessionCount = foldedName(StoredName::NumberOfSessions);
const QByteArray FoldedSession = foldedName(StoredName::Session);

// The values of a session the lists read, as DayReader names them.
enum { TimeField, CostField, StartField, EndField, ListFieldCount };
const QByteArray FoldedSuffixes[ListFieldCount] = {
    foldedName(SessionFieldSuffix(sfTimeOnline)), foldedName(SessionFieldSuffix(sfCost)),
    foldedName(SessionFieldSuffix(sfStartTime)), foldedName(SessionFieldSuffix(sfEndTime))};

// k of "session<k>-<suffix>" for one of the list's suffixes (k written
// without leading zeros, as DayReader names it), and which; 0 for any
// other name.
int listField(QByteArrayView Name, int& Field) {
    const QByteArrayView head(FoldedSession);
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
    for (int f = 0; f < ListFieldCount; ++f) {
        if (rest == QByteArrayView(FoldedSuffixes[f])) {
            Field = f;
            return int(k);
        }
    }
    return 0;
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

int secondsOf(QByteArrayView Text) {
    bool ok = false;
    int seconds = 0;
    if (!isAscii(Text))
        seconds = textOf(Text).trimmed().toInt(&ok);
    else if (Text.size() <= RegistryStore::MaxStringLength)
        seconds = Text.trimmed().toInt(&ok);
    return ok ? seconds : 0;
}

double costOf(QByteArrayView Text) {
    if (!isAscii(Text))
        return StoredCost(textOf(Text));
    if (Text.size() > RegistryStore::MaxStringLength)
        return 0;
    return StoredCost(QLatin1String(Text.data(), Text.size()));
}

struct ReadSession {
    int Seconds = 0;
    double Cost = 0;
    QString StartTime, EndTime;
};

// One day key's values as the store hands them over.
struct ReadDay {
    qint64 KeyId = 0;
    QByteArray Key;
    std::optional<qint64> Stored; // the count as stored, when an integer
    NumberedItems Present;        // the sessions its values carry
    QList<ReadSession> Sessions;  // index k - 1, as far as any was read

    void add(const RegistryStore::ChildValue& Value) {
        if (Value.name == QByteArrayView(FoldedSessionCount)) {
            if (Value.type() == qint64(RegType::Dword))
                Stored = Value.integer();
            return;
        }
        Present.add(SessionNumberOfName(Value.name));
        // The count comes first ("numberofsessions" sorts before
        // "session..."): sessions beyond it are never listed and take no
        // room, unless it is damaged below 0.
        int field = 0;
        const int k = listField(Value.name, field);
        if (k == 0 || !Stored || (*Stored >= 0 && k > *Stored) ||
            Value.type() != qint64(RegType::Sz))
            return;
        if (Sessions.size() < k)
            Sessions.resize(k);
        ReadSession& session = Sessions[k - 1];
        const QByteArrayView text = Value.text();
        switch (field) {
        case TimeField:
            session.Seconds = secondsOf(text);
            break;
        case CostField:
            session.Cost = costOf(text);
            break;
        case StartField:
            session.StartTime = textOf(text);
            break;
        case EndField:
            session.EndTime = textOf(text);
            break;
        }
    }
    // The sessions listed, as DayReader bounds them.
    QList<SessionRecord> records() const {
        const int count = BoundedCount(Stored, Present);
        QList<SessionRecord> list;
        if (count <= 0)
            return list;
        list.reserve(count);
        for (int k = 1; k <= count; ++k) {
            SessionRecord record;
            record.Session = k;
            if (k <= Sessions.size()) {
                const ReadSession& session = Sessions[k - 1];
                record.StartTime = session.StartTime;
                record.EndTime = session.EndTime;
                record.Seconds = session.Seconds;
                record.Cost = session.Cost;
            }
            list.append(std::move(record));
        }
        return list;
    }
};

// The days are read in up to this many runs at once.
constexpr int DayReadRuns = 4;

// The key name a date text names below the user's "Session Info", folded as
// the store folds it.
QByteArray foldedDayKey(const QString& DateText) {
    QByteArray folded(DateText.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < DateText.size(); ++i) {
        const char16_t c = DateText[i].unicode();
        if (c >= 0x80)
            return DateText.toCaseFolded().toUtf8();
        folded[i] = char(c >= u'A' && c <= u'Z' ? c + 32 : c);
    }
    return folded;
}

} // namespace

bool ReadSessionDaysAtOnce(const QDate& Start, const QDate& End, QList<SessionDay>& Days) {
    if (!RegistryObject || !Start.isValid() || !End.isValid())
        return false;
    RegistryStore& store = *RegistryObject;
    const QString path = ProductPath(SessionDayKey(CurrentUser, QString()));
    const QStringList watched{path};
    std::vector<QList<ReadDay>> runs(DayReadRuns);
    try {
        const quint64 changes = store.changesUnder(watched);
        store.readChildValues(path, DayReadRuns,
                              [&runs](int Run, const RegistryStore::ChildValue& Value) {
                                  QList<ReadDay>& days = runs[size_t(Run)];
                                  if (days.isEmpty() || days.last().KeyId != Value.keyId) {
                                      days.append(ReadDay{});
                                      days.last().KeyId = Value.keyId;
                                      days.last().Key = Value.key.toByteArray();
                                  }
                                  days.last().add(Value);
                              });
        // The runs are snapshots of their own: a write meanwhile may show in
        // part, and the days are then walked in one snapshot.
        if (store.changesUnder(watched) != changes)
            return false;
    } catch (const RegistryError& e) {
        qCWarning(lcSession, "The sessions are read day by day: %s", e.what());
        return false;
    }

    QHash<QByteArray, const ReadDay*> byKey;
    qsizetype keys = 0;
    for (const QList<ReadDay>& run : runs)
        keys += run.size();
    byKey.reserve(keys);
    for (const QList<ReadDay>& run : runs) {
        for (const ReadDay& day : run)
            byKey.insert(day.Key, &day);
    }

    QList<SessionDay> days;
    int lastCount = 0;
    for (QDate day = Start; day < End; day = day.addDays(1)) {
        const QString dateText = DateToStr(day);
        // A date text that names no key right below "Session Info" (none,
        // or one further down) is read as the walk reads it.
        if (dateText.isEmpty() || dateText.contains(u'\\'))
            return false;
        const ReadDay* read = byKey.value(foldedDayKey(dateText));
        QList<SessionRecord> records;
        if (read)
            records = read->records();
        lastCount = int(records.size());
        if (!records.isEmpty())
            days.append(SessionDay{day, dateText, std::move(records)});
    }
    if (Start < End)
        SessionCount = lastCount;
    Days = std::move(days);
    return true;
}
