#pragma once
// The dial-up line.

// Hangs up every dial-up connection.
void HangUpAllConnections();
