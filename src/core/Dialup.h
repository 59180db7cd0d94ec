#pragma once
// The dial-up line: whether a connection has got to a given stage, hanging
// up, the transfer counters, and setting the clock from a time server.

#include <QList>
#include <QString>
#include <QtGlobal>

struct DialupConnection;

// Connection tests of RasTest, and the values of "ModemDetectionType".
constexpr int RasTestPasswordCheck = 0; // authenticating or later
constexpr int RasTestDialling = 1;      // dialling or later
constexpr int RasTestConnected = 2;     // fully connected

// A connection has reached the stage of Mode; a disconnected one never
// counts, nor does an unknown mode.
bool RasTest(int Mode);
// The same test on connections read once, so several modes cost one scan of
// the line.
bool RasTest(int Mode, const QList<DialupConnection>& Connections);

// Hangs up every dial-up connection without waiting for the line to drop,
// and sets HangUpPending.
void HangUpAllConnections();

// Set by every hang-up, cleared by the connection poll once it has seen the
// line down: until then no session opens by itself, so a line that still
// reads as up for a moment after a hang-up is not taken for a new call.
extern bool HangUpPending;

// Samples the line's byte counters into BytesReceivedTotal and
// BytesTransmittedTotal and the deltas since the previous sample.
void GetConnectionStats();

// Sets the clock from the time server Host, once per session (sets
// ClockCorrected whatever the outcome), and keeps the open session's time
// online and its record's date in step with the new clock.
void GetTimeFromServer(const QString& Host);

// Transfer statistics of the open session, sampled by the connection poll:
// bytes moved between the last two samples (times 0.88), and the previous
// samples. ConnectionStatsValid: a previous sample exists.
extern bool ConnectionStatsValid;
extern double ReceivedDelta;
extern double TransmittedDelta;
extern qint64 PrevBytesReceived;
extern qint64 PrevBytesTransmitted;
// The connection poll's interval; the rates shown divide by it.
constexpr int ConnectionPollIntervalMs = 2000;

// The idle marks: SessionSeconds and the adapter's byte total at the last
// traffic above "HangupMinimumBytes".
extern int IdleCheckSeconds;
extern qint64 IdleCheckBytes;
