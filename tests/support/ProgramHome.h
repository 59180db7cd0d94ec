#pragma once
// What a test of the program's windows runs in: the core's run-time state
// fresh, a fresh home with the program's own database opened in it, a
// standing clock and the message layer's double.

#include "CoreState.h"
#include "TestSupport.h"

class ProgramHome {
public:
    ProgramHome();
    // Closes the database before the home it lives in goes.
    ~ProgramHome();
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;

    // Whether the database opened (the test checks it).
    bool opened() const { return m_opened; }

    CoreState core; // declared first: fresh before the database opens, and again after
    TempHome home;  // made before the rest and removed after it
    FakeClock clock;
    RecordingMessages messages;

private:
    bool m_opened = false;
};
