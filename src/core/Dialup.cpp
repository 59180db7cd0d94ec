#include "Dialup.h"

#include "Extended.h"

// The dial-up layer comes with the session monitor; until then there is no
// line to hang up.
void HangUpAllConnections() {
    TRACK("Global Unit", "HangUpAllConnections");
}

bool ConnectionStatsValid = false;
double ReceivedDelta = 0;
double TransmittedDelta = 0;
qint64 PrevBytesReceived = 0;
qint64 PrevBytesTransmitted = 0;
int IdleCheckSeconds = 0;
qint64 IdleCheckBytes = 0;
