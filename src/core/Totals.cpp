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

QString dayKey(const QString& DateText) {
    return QStringLiteral("User%1\\Session Info\\%2").arg(CurrentUser).arg(DateText);
}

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

// A day's session count and the two fields the totals need.
struct DayTotals {
    int sessions = 0;
    qint64 seconds = 0;
    double cost = 0;
};

// Reads days' records as ReadRegInteger and GetFromDataFile do (a value of
// another type, or an absurdly long one, is missing), with the path built
// once per day and the value names once per walk: a ten-year walk makes
// tens of thousands of reads, and building their texts cost as much as
// the reads themselves.
class DayReader {
public:
    explicit DayReader(const RegistryStore& Store) : m_store(Store) {}

    DayTotals read(const QString& DateText) {
        DayTotals day;
        const QString path = ProductPath(dayKey(DateText));
        const auto count = m_store.readValue(path, QStringLiteral("NumberOfSessions"));
        if (!count || count->type != RegType::Dword || count->dword <= 0 ||
            count->dword > MaxSessionsPerDay)
            return day;
        day.sessions = count->dword;
        for (int k = 1; k <= day.sessions; ++k) {
            day.seconds += secondsText(text(path, k, sfTimeOnline));
            // A cost that cannot be read costs nothing; the walk goes on.
            try {
                day.cost += SafeStrToFloat(text(path, k, sfCost));
            } catch (const RegistryError&) {
            }
        }
        return day;
    }

private:
    QString text(const QString& Path, int Session, int Field) {
        QStringList& names = Field == sfCost ? m_costNames : m_timeNames;
        while (names.size() < Session) {
            names.append(
                QStringLiteral("Session%1%2").arg(names.size() + 1).arg(SessionFieldSuffix(Field)));
        }
        const auto v = m_store.readValue(Path, names[Session - 1]);
        if (!v || v->type != RegType::Sz || v->text.size() > RegistryStore::MaxStringLength)
            return QString();
        return v->text;
    }

    const RegistryStore& m_store;
    QStringList m_timeNames, m_costNames;
};

} // namespace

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
