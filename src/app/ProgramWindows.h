#pragma once
// The windows the core creates and uses at start-up and exit.

#include "core/AppWindows.h"
#include "core/Views.h"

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
    // The bill until it is first shown: made then, as it lives in no other
    // window and most runs never show it; it stays for the rest of the run.
    class BillOnDemand final : public BillView {
    public:
        explicit BillOnDemand(ProgramWindows& windows) : m_windows(windows) {}
        bool IsBillVisible() const override;
        void ShowEndOfPeriodBill() override;
        void ShowBill() override;

    private:
        BillView& made();
        ProgramWindows& m_windows;
    };

    std::unique_ptr<DialogShow> m_dialogs;
    std::unique_ptr<TMainAppForm> m_main;
    std::unique_ptr<TTaskBarWindowForm> m_taskBar;
    std::unique_ptr<TBillForm> m_bill;
    BillOnDemand m_billOnDemand{*this};
    std::unique_ptr<TPopupMenuForm> m_banner;
};
