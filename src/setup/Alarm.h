#pragma once
// The alarm editor: adds an alarm to the logged-in user's list or edits one.
// Its opener captions it "Add new alarm" or "Edit alarm"; the caption alone
// tells the two apart.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TMoneyEdit;
class TOptionList;
class TTimeEdit;

class TAlarmForm : public QDialog {
    Q_OBJECT
public:
    explicit TAlarmForm(QWidget* parent = nullptr);

    static constexpr int HelpContext = 1030;
    static const QString HelpTopic; // "IDH_online_alarms"

    // Fills the controls from alarm Index of the logged-in user, which OK
    // then writes back to.
    void LoadAlarm(int Index);

    // Handlers.
    void FormActivate();
    void AlarmTypeComboBoxChange();
    void AlarmAllCheckClick();
    void CheckBox1Click();
    void BrowseButtonClick();
    void Button3Click(); // Play
    void Button1Click(); // OK
    void Button2Click(); // Cancel
    void Button4Click(); // Help
    // Shows the limit controls of EditedAlarmType.
    void UpdateAlarmSettings();

    // The alarm type whose controls are shown.
    int EditedAlarmType = 0;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    // "General".
    QComboBox* AlarmTypeComboBox = nullptr;
    QLabel* AllowanceLabel = nullptr;
    QFrame* Image5 = nullptr;
    TTimeEdit* AllowanceTimeHours = nullptr;
    TTimeEdit* AllowanceTimeMinutes = nullptr;
    QLabel* Label8 = nullptr;
    TMoneyEdit* AllowanceEdit = nullptr;
    QCheckBox* HangUpCheck = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* CustomMessageEdit = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* AlarmWaveFileLabel = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* Button3 = nullptr;
    // "Time-zone".
    TOptionList* DaysListView = nullptr;
    QCheckBox* AlarmAllCheck = nullptr;
    QLabel* Label1 = nullptr;
    TTimeEdit* StartTimeHoursEdit = nullptr;
    TTimeEdit* StartTimeMinutesEdit = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label2 = nullptr;
    TTimeEdit* EndTimeHoursEdit = nullptr;
    TTimeEdit* EndTimeMinutesEdit = nullptr;
    QLabel* Label9 = nullptr;
    // Below the pages.
    QPushButton* Button4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The edits' and the day list's own events record themselves as this
    // form's handlers.
    void TrackControls();
    QWidget* BuildGeneralPage();
    QWidget* BuildTimeZonePage();
    // The hours and minutes edits over their picture, as one row.
    QFrame* TimePair(const char* name, TTimeEdit*& hours, TTimeEdit*& minutes, QWidget* parent);

    // The alarm OK writes: 0 until LoadAlarm, and then a new one is added.
    int m_alarmNumber = 0;
};
