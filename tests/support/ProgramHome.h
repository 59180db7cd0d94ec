#pragma once
// What a test of the program's windows runs in: a fresh home with the
// program's own database opened in it and the settings at their defaults,
// a standing clock and the message layer's double.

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

    TempHome home; // declared first: made before the rest and removed after it
    FakeClock clock;
    RecordingMessages messages;

private:
    bool m_opened = false;
};
