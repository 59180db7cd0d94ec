#pragma once
// The dial-up line.

#include <QtGlobal>

// Hangs up every dial-up connection.
void HangUpAllConnections();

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
