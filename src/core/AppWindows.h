#pragma once
// What the core asks of the windows at start-up and exit. The program
// registers its implementation; tests register a recorder. Without one the
// core runs with no windows at all.

class AppWindows {
public:
    virtual ~AppWindows() = default;
    // The four windows that live for the whole run, in this order: the hidden
    // main window, the floating session window, the bill window and the tray
    // menu's banner.
    virtual void CreatePermanentWindows() = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual int TaskBarWindowWidth() const = 0;
    virtual void PlaceTaskBarWindow(int x, int y) = 0;
    virtual void AddTrayIcon() = 0;
    virtual void RemoveTrayIcon() = 0;
    // Runs the message loop until the program ends; returns its exit code.
    virtual int RunMessageLoop() = 0;
};

AppWindows* Windows();
void setAppWindows(AppWindows* windows);
