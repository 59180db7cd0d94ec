// Wendrel: times and prices dial-up sessions from the tray.

#include "app/Application.h"
#include "app/ProgramWindows.h"
#include "core/AppWindows.h"
#include "core/Startup.h"

int main(int argc, char* argv[]) {
    WendrelApplication app(argc, argv);
    ProgramLayers layers(app);
    ProgramWindows windows;
    setAppWindows(&windows);
    const int code = RunProgram(QApplication::arguments());
    setAppWindows(nullptr);
    return code;
}
