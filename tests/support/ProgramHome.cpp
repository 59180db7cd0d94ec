#include "ProgramHome.h"

#include "core/Settings.h"
#include "core/Startup.h"

ProgramHome::ProgramHome() {
    m_opened = OpenDatabase();
    SetDefaultSettings();
}

ProgramHome::~ProgramHome() {
    CloseDatabase();
}
