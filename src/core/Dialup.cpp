#include "Dialup.h"

#include "Extended.h"
#include "Registry.h"
#include "Session.h"
#include "State.h"
#include "StoredNames.h"
#include "Totals.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/DialupLine.h"
#include "platform/Locale.h"
#include "platform/Logging.h"
#include "platform/MessageLayer.h"
#include "platform/TimeClient.h"

#include <algorithm>
#include <exception>
#include <limits>

bool ConnectionStatsValid = false;
double ReceivedDelta = 0;
double TransmittedDelta = 0;
qint64 PrevBytesReceived = 0;
qint64 PrevBytesTransmitted = 0;
int IdleCheckSeconds = 0;
qint64 IdleCheckBytes = 0;
bool HangUpPending = false;

namespace {

bool matches(int Mode, DialupState State) {
    if (State == DialupDisconnected)
        return false;
    switch (Mode) {
    case RasTestPasswordCheck:
        return State >= DialupAuthenticating;
    case RasTestDialling:
        return State >= DialupDialling;
    case RasTestConnected:
        return State == DialupConnected;
    default:
        return false;
    }
}

// Counters are unsigned 64-bit; beyond the signed range they stay at its top
// rather than turn negative.
qint64 sample(quint64 Counter) {
    return Counter > quint64(std::numeric_limits<qint64>::max())
               ? std::numeric_limits<qint64>::max()
               : qint64(Counter);
}

double delta(qint64 Previous, qint64 Current) {
    if (!ConnectionStatsValid)
        return 0;
    return double(CounterDelta(quint64(Previous), quint64(Current))) * 0.88;
}

// A clock within this of the server's needs no setting.
constexpr qint64 ClockToleranceMs = 1000;

// Moves the open session's record by the days the clock stepped: counted
// off its date key (its values stay there, beyond the count) and onto the
// new one. One transaction, so the session is never counted on both dates
// or on neither. A move the store refuses leaves the session under its
// date: its ticks must not write over the new date's last record.
void moveSessionByDays(qint64 Days) {
    if (!SessionIsCounted()) {
        // Counted nowhere yet: its first record that goes through counts it
        // under the new date.
        SessionDate = SessionDate.addDays(Days);
        UpdateSessionInformation();
        return;
    }
    const QDate recordedDate = SessionDate;
    try {
        StoreTransaction transaction;
        SessionCount = ReadSessionCount(SessionRecordKey(SessionDate));
        WriteRegInteger(StoredName::NumberOfSessions, SessionRecordKey(SessionDate),
                        std::max(0, SessionCount - 1));
        SessionDate = SessionDate.addDays(Days);
        SessionCount = ReadSessionCount(SessionRecordKey(SessionDate));
        WriteRegInteger(StoredName::NumberOfSessions, SessionRecordKey(SessionDate),
                        SessionCount + 1);
        UpdateSessionInformation();
        transaction.commit();
    } catch (const RegistryError&) {
        SessionDate = recordedDate;
        TellUnwritableStore();
    }
}

} // namespace

bool RasTest(int Mode) {
    TRACK("Global Unit", "RasTest");
    return RasTest(Mode, TheDialupLine().connections());
}

bool RasTest(int Mode, const QList<DialupConnection>& Connections) {
    return std::any_of(Connections.cbegin(), Connections.cend(),
                       [Mode](const DialupConnection& c) { return matches(Mode, c.state); });
}

void HangUpAllConnections() {
    TRACK("Global Unit", "HangUpAllConnections");
    HangUpPending = true;
    // Only a poll that sees the line down clears it.
    WakeMainWindowTimers();
    // A hang-up that fails is only logged: the line stays up and the next
    // tick decides again.
    TheDialupLine().hangUpAll();
}

void GetConnectionStats() {
    TRACK("Global Unit", "GetConnectionStats");
    const DialupCounters counters = TheDialupLine().counters();
    const qint64 received = sample(counters.received);
    const qint64 transmitted = sample(counters.transmitted);
    ReceivedDelta = delta(PrevBytesReceived, received);
    PrevBytesReceived = received;
    BytesReceivedTotal = received;
    TransmittedDelta = delta(PrevBytesTransmitted, transmitted);
    PrevBytesTransmitted = transmitted;
    BytesTransmittedTotal = transmitted;
    ConnectionStatsValid = true;
}

void GetTimeFromServer(const QString& Host) {
    TRACK("Global Unit", "GetTimeFromServer");
    ClockCorrected = true;

    TimeResult result;
    try {
        result = TheTimeClient().GetTimeFromHost(Host);
    } catch (const std::exception& e) {
        result.ok = false;
        result.error = QString::fromLocal8Bit(e.what());
    }
    if (!result.ok)
        qCWarning(lcClock, "No time from %s: %s", qPrintable(Host), qPrintable(result.error));

    bool corrected = false;
    if (result.ok) {
        const qint64 beforeMs = TheClock().nowUtcMs();
        const QDate beforeDate = TheClock().toLocal(beforeMs).date();
        const qint64 stepMs = result.serverUtcMs - beforeMs;
        if (qAbs(stepMs) < ClockToleranceMs) {
            corrected = true; // already right
        } else if (TheClock().setUtcMs(result.serverUtcMs)) {
            corrected = true;
            const qint64 nowMs = TheClock().nowUtcMs();
            // The tamper guard takes the previous update as its base; the
            // step is ours, not tampering.
            LastUpdateTime = nowMs;
            if (SessionOpen) {
                // Instants are UTC, so the step is exactly what the clock
                // moved: the time already online stays the same.
                SessionStartTime += nowMs - beforeMs;
                const QDate today = TheClock().toLocal(nowMs).date();
                if (today != beforeDate) {
                    moveSessionByDays(beforeDate.daysTo(today));
                    if (AccountWindow())
                        UpdateSessionInfoList();
                }
            }
        } else {
            qCWarning(lcClock, "The clock could not be set to the time from %s", qPrintable(Host));
        }
    }
    if (!corrected) {
        Messages().beep();
        MessageDlg(QStringLiteral("Failed to connect to internet time server. The server might "
                                  "be down, please check your clock correction server settings"),
                   MsgDlgType::Information, mbOK);
    }
}
