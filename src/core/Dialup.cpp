#include "Dialup.h"

#include "Extended.h"

// The dial-up layer comes with the session monitor; until then there is no
// line to hang up.
void HangUpAllConnections() {
    TRACK("Global Unit", "HangUpAllConnections");
}
