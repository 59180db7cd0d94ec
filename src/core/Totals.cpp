#include "Totals.h"

#include "Extended.h"
#include "Periods.h"
#include "Registry.h"
#include "Settings.h"
#include "State.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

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

void CalculateAccountTotals(const QString& StartDate, const QString& EndDate) {
    TRACK("Global Unit", "CalculateAccountTotals");
    AccountSessions = 0;
    AccountCost = 0;
    AccountTimeOnline = 0;
    const QDate start = StrToDate(StartDate);
    const QDate end = StrToDate(EndDate);
    if (start.isValid() && end.isValid() && RegistryObject) {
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
