#pragma once
// The time-zone editor: adds one zone, by its start and end time, to the day
// type that the Phone Charges page shows.

#include <QDialog>

class DialogShow;
class QCheckBox;
class QLabel;
class QPushButton;
class TTimeEdit;

class TTimeZoneForm final : public QDialog {
    Q_OBJECT
public:
    explicit TTimeZoneForm(QWidget* parent = nullptr);

    static constexpr int HelpContext = 1020;
    static const QString HelpTopic; // "IDH_time_zone_settings"

    void FormShow();
    void FormActivate();
    void CheckBox1Click();
    void Button1Click(); // OK
    void Button2Click(); // Cancel
    void Button3Click(); // Help

    TTimeEdit* StartTimeHoursEdit = nullptr;
    TTimeEdit* StartTimeMinutesEdit = nullptr;
    TTimeEdit* EndTimeHoursEdit = nullptr;
    TTimeEdit* EndTimeMinutesEdit = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

void registerTimeZoneDialog(DialogShow& host);
