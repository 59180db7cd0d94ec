/*
 * Opens the database on construction, remembering success, and closes it on destruction.
 */
#include "ProgramHome.h"

#include "core/Startup.h"

ProgramHome::ProgramHome() {
    m_opened = OpenDatabase();
}

ProgramHome::~ProgramHome() {
    CloseDatabase();
}
