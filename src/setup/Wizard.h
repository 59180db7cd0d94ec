#pragma once
// The setup wizard: seven pages that build a working configuration (the
// administrator, the first user, a time-zone preset, two reminder alarms and
// the security options). Start-up runs it while there are no users.

#include "controls/BillDateEdit.h"
#include "controls/MoneyEdit.h"
#include "controls/OptionList.h"
#include "controls/TimeEdit.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class TImageList;
class TLinkLabel;

// The page shown, 0..6.
extern int WizardPageIndex;

class TWizardForm : public QDialog {
    Q_OBJECT
public:
    explicit TWizardForm(QWidget* parent = nullptr);

    static constexpr int HelpContext = 1070;
    static const QString HelpTopic; // "IDH_setup_wizard"
    static constexpr int LastPage = 6;

    void ShowWizardPage(int Page);

    // Handlers.
    void FormShow();
    void Button5Click(); // Back
    void Button3Click(); // Next
    void Button4Click(); // Cancel, or Finish on the last page
    void Button2Click(); // Help
    void AccountComboBoxChange();
    void TimeOnlineCheckClick();
    void SessionCostCheckClick();
    void AllowanceTimeMinutesExit();
    void AllowanceTimeHoursExit();
    void AllowanceEditExit();

    // Components.
    QLabel* BackgroundImage = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button2 = nullptr;
    TImageList* ImageList1 = nullptr;
    // Page 0.
    QPlainTextEdit* Memo1 = nullptr;
    // Page 1.
    QLineEdit* PasswordText = nullptr;
    QLineEdit* ConfirmPasswordText = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    // Page 2.
    QLineEdit* LoginNameText = nullptr;
    QLineEdit* UserPasswordText = nullptr;
    QLineEdit* ConfirmUserPasswordText = nullptr;
    QComboBox* AccountComboBox = nullptr;
    TBillDateEdit* BillDateEdit = nullptr;
    QLabel* Label29 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Label28 = nullptr;
    QLineEdit* DayEdit = nullptr;
    QLabel* Label30 = nullptr;
    QLineEdit* MonthEdit = nullptr;
    // Page 3.
    QTreeWidget* PresetListView = nullptr;
    TLinkLabel* LinkLabel1 = nullptr;
    // Page 4.
    QCheckBox* TimeOnlineCheck = nullptr;
    QFrame* Image7 = nullptr;
    TTimeEdit* AllowanceTimeHours = nullptr;
    TTimeEdit* AllowanceTimeMinutes = nullptr;
    QCheckBox* TimeOnlineHangCheck = nullptr;
    QCheckBox* SessionCostCheck = nullptr;
    QLabel* Label26 = nullptr;
    TMoneyEdit* AllowanceEdit = nullptr;
    QCheckBox* SessionCostHangCheck = nullptr;
    // Page 5.
    TOptionList* SecurityListView = nullptr;

signals:
    // The Help button asks the help window for this topic.
    void helpRequested(const QString& topic);
    // Cancelling a first run ends the program: the hidden main window is to
    // close.
    void mainWindowCloseRequested();

protected:
    void showEvent(QShowEvent* event) override;
    // Esc is the Cancel button (Finish on the last page).
    void reject() override;

private:
    // The design's client area.
    static constexpr int DesignWidth = 455;
    static constexpr int DesignHeight = 365;

    // Grows what the desktop's font needs larger; the default font keeps
    // the design.
    void FitToFont();
    QWidget* BuildWelcomePage();
    QWidget* BuildAdminPage();
    QWidget* BuildUserPage();
    QWidget* BuildPresetPage();
    QWidget* BuildAlarmPage();
    QWidget* BuildSecurityPage();
    QWidget* BuildFinishedPage();
    // Lists the preset files; once per showing, so that a message box or
    // another window never takes the chosen preset away.
    void FillPresetList();
    void Finish();
    void CloseWizard();
    void WriteReminderAlarms(int UserNumber, int TimeLimit, const QString& CostLimit);
};
