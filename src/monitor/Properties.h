#pragma once
// The account window: the logged-in user's sessions, tariff, session
// programs, alarms and users on six pages, with the main menu, the toolbar,
// the status bar and the administrator's user switch around them. Created on
// first use, kept while the user works elsewhere, freed when it closes.

#include "core/Views.h"

#include <QMainWindow>

class QComboBox;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;
class TAlarmsPage;
class TImageList;
class TOtherChargesPage;
class TPageExControl;
class TPhoneChargesPage;
class TProgramsPage;
class TSessionsPage;
class TTabExSheet;
class TUsersPage;
class DialogShow;

// The tip of the day is offered at most once per run, however often the
// window is opened.
extern bool AccountWindowShownOnce;

class TMainForm : public QMainWindow, public AccountWindowView {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // AccountWindowView
    SessionsPageView* SessionsPage() override;
    PhoneChargesPageView* PhoneChargesPage() override;
    ProgramsPageView* ProgramsPage() override;
    AlarmsPageView* AlarmsPage() override;
    UsersPageView* UsersPage() override;
    void SetStatusPanel(int index, const QString& text) override;
    void SetUserNameItems(const QStringList& loginNames, int selected) override;
    void ShowPage(AccountPage page) override;
    void SetPageTabVisible(AccountPage page, bool visible) override;
    void SetControlEnabled(AccountControl control, bool enabled) override;
    void SetControlVisible(AccountControl control, bool visible) override;
    void SetControlChecked(AccountControl control, bool checked) override;
    void SetBusy(bool busy) override;
    void CloseWindow() override;

    QString StatusPanelText(int index) const;
    TPageExControl* PageControl1() const { return m_pageControl; }
    // The sheet that holds a page in the page control.
    TTabExSheet* Sheet(AccountPage page) const;
    // The page whose sheet is the active one (TabSheet2 when none is).
    AccountPage ActivePage() const;

    // The toolbar's look: "UseStandardToolbar" gives raised buttons with a
    // thin border, otherwise flat ones with a wider border. Also for the
    // settings dialog after OK.
    void ApplyToolbarStyle() override;
    // "Close And Exit Wendrel" can be chosen only while the program may be
    // left. Also for the settings dialog after OK.
    void ApplyExitItem() override;
    // The texts that carry the currency symbol, in the symbol in force: the
    // charges' captions and the costs of the status bar. Also for the
    // settings dialog after OK.
    void ApplyCurrency() override;

public slots:
    void Loginasadifferentuser1Click();
    void ToolButton1Click();
    void Logout2Click();
    void ToolButton2Click();
    void Disableautosessionopenclose2Click();
    void Opensession1Click();
    void ToolButton3Click();
    void CloseSession1Click();
    void ToolButton6Click();
    void PrintSetup1Click();
    void Printsessioninformation1Click();
    void ToolButton12Click();
    void Savesessioninfoas1Click();
    void Close1Click();
    void Button1Click();
    void CloseandexitWendrel1Click();
    void Accountbill1Click();
    void ToolButton8Click();
    void Sessionreports1Click();
    void ToolButton7Click();
    void Settings1Click();
    void ToolButton10Click();
    void HelpIndex1Click();
    void SetupWizard1Click();
    void Tipoftheday1Click();
    void AboutWendrel1Click();
    void ToolButton11Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void BuildMenu();
    void BuildToolBar();
    void BuildStatusBar();
    void fitStatusPanels();
    void BuildPages();
    QToolButton* addToolButton(const char* name, const char* hint, int image,
                               void (TMainForm::*handler)());
    // A menu item, tool button or other control by its object name.
    QObject* control(AccountControl which) const;

    // The shared logic of commands that a menu item and a button both run.
    void OpenSessionCommand();
    void CloseSessionCommand();
    void AccountBillCommand();
    void SettingsCommand();
    void LogInCommand();
    void LogOutCommand();
    void PrintCommand();

    QToolBar* m_toolBar = nullptr;
    TImageList* m_images = nullptr;
    TImageList* m_disabledImages = nullptr;
    QLabel* m_panels[5] = {};
    TPageExControl* m_pageControl = nullptr;
    TTabExSheet* m_sheets[6] = {};
    TSessionsPage* m_sessions = nullptr;
    TPhoneChargesPage* m_phoneCharges = nullptr;
    TOtherChargesPage* m_otherCharges = nullptr;
    TProgramsPage* m_programs = nullptr;
    TAlarmsPage* m_alarms = nullptr;
    TUsersPage* m_users = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* UserNameCombo = nullptr;
    QPushButton* Button1 = nullptr;
    bool m_closed = false;
};

// Registers the account window with the dialog show procedures.
void registerAccountWindow(DialogShow& host);
