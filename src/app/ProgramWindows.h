#pragma once
// The windows the core creates and uses at start-up and exit.

#include "core/AppWindows.h"

#include <memory>

class DialogShow;
class TMainAppForm;
class TTaskBarWindowForm;
class TBillForm;
class TPopupMenuForm;

class ProgramWindows final : public AppWindows {
public:
    ProgramWindows();
    ~ProgramWindows() override;
    void CreatePermanentWindows() override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    int TaskBarWindowWidth() const override;
    void PlaceTaskBarWindow(int x, int y) override;
    void AddTrayIcon() override;
    void RemoveTrayIcon() override;
    int RunMessageLoop() override;

private:
    std::unique_ptr<DialogShow> m_dialogs;
    std::unique_ptr<TMainAppForm> m_main;
    std::unique_ptr<TTaskBarWindowForm> m_taskBar;
    std::unique_ptr<TBillForm> m_bill;
    std::unique_ptr<TPopupMenuForm> m_banner;
};
