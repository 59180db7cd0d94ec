#include "Totals.h"

#include "Extended.h"
#include "Registry.h"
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

} // namespace

DayReader::DayReader(const RegistryStore& Store)
    : m_store(Store), m_prefix(ProductPath(SessionDayKey(CurrentUser, QString()))) {
    growTogether(4);
}

DayTotals DayReader::read(const QString& DateText) {
    const QString path = m_prefix + DateText;
    try {
        return readTogether(path);
    } catch (const RegistryError&) {
        // Value by value, so that a cost that cannot be read costs
        // nothing while the rest of the day still counts.
        return readEach(path);
    }
}

DayTotals DayReader::readTogether(const QString& Path) {
    const auto values = m_store.readValues(Path, m_names);
    const auto& count = values[0];
    DayTotals day;
    if (!count || count->type != RegType::Dword || count->dword <= 0 ||
        count->dword > MaxSessionsPerDay)
        return day;
    day.sessions = count->dword;
    const int together = sessionsTogether();
    for (int k = 1; k <= day.sessions; ++k) {
        if (k <= together)
            addSession(day, text(values[2 * k - 1]), text(values[2 * k]));
        else
            addSingly(day, Path, k);
    }
    growTogether(day.sessions);
    return day;
}

DayTotals DayReader::readEach(const QString& Path) {
    DayTotals day;
    const auto count = m_store.readValue(Path, m_names[0]);
    if (!count || count->type != RegType::Dword || count->dword <= 0 ||
        count->dword > MaxSessionsPerDay)
        return day;
    day.sessions = count->dword;
    for (int k = 1; k <= day.sessions; ++k)
        addSingly(day, Path, k);
    return day;
}

void DayReader::addSingly(DayTotals& Day, const QString& Path, int Session) {
    const QString time = text(m_store.readValue(Path, name(Session, sfTimeOnline)));
    // A cost that cannot be read costs nothing; the walk goes on.
    QString cost;
    try {
        cost = text(m_store.readValue(Path, name(Session, sfCost)));
    } catch (const RegistryError&) {
    }
    addSession(Day, time, cost);
}

int DayReader::sessionsTogether() const {
    return int(m_names.size() - 1) / 2;
}

void DayReader::growTogether(int Sessions) {
    for (int k = sessionsTogether() + 1; k <= qMin(Sessions, MaxTogether); ++k) {
        m_names.append(name(k, sfTimeOnline));
        m_names.append(name(k, sfCost));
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
        // Committed rather than rolled back, which would forget the store's
        // cached key ids. Nothing was written, so a commit refused because
        // an enclosing transaction failed loses nothing.
        try {
            snapshot.commit();
        } catch (const RegistryError&) {
        }
        AccountSessions = saturated(sessions);
        AccountTimeOnline = saturated(seconds);
    }
    if (AccountWindowView* window = AccountWindow())
        window->SetStatusPanel(3, QStringLiteral("Account Cost : ") + FormatCurrency(AccountCost));
}

void UpdateSessionInfoList() {}
