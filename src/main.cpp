// Wendrel: times and prices dial-up sessions from the tray.

#include "core/AppWindows.h"
#include "core/Startup.h"
#include "monitor/Application.h"
#include "monitor/ProgramWindows.h"

int main(int argc, char* argv[]) {
    WendrelApplication app(argc, argv);
    ProgramLayers layers(app);
    ProgramWindows windows;
    setAppWindows(&windows);
    const int code = RunProgram(QApplication::arguments());
    setAppWindows(nullptr);
    return code;
}
