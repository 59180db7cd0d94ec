#pragma once

#include "app/ProgramWindows.h"
#include "core/AppWindows.h"

#include <QTimer>
#include <QtTest>

#include <functional>

// The program's own windows, with a hook that runs once the program's
// message loop has started (after start-up's modal dialogs have closed).
class LoopHookWindows final : public AppWindows {
public:
    std::function<void()> inLoop;
    ProgramWindows real;

    void CreatePermanentWindows() override { real.CreatePermanentWindows(); }
    int ScreenWidth() const override { return real.ScreenWidth(); }
    int ScreenHeight() const override { return real.ScreenHeight(); }
    int TaskBarWindowWidth() const override { return real.TaskBarWindowWidth(); }
    void PlaceTaskBarWindow(int x, int y) override { real.PlaceTaskBarWindow(x, y); }
    void AddTrayIcon() override { real.AddTrayIcon(); }
    void RemoveTrayIcon() override { real.RemoveTrayIcon(); }
    int RunMessageLoop() override {
        // Start-up already failed: nothing to run.
        if (QTest::currentTestFailed())
            return 1;
        if (inLoop)
            QTimer::singleShot(0, inLoop);
        return real.RunMessageLoop();
    }
};
