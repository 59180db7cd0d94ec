#pragma once
// The public-holiday editor: the logged-in user's list of holiday dates,
// picked on a calendar of the current year and stored with OK.

#include <QDialog>

class DialogShow;
class QCalendarWidget;
class QLabel;
class QListWidget;
class QPushButton;

// The month the calendar shows, 1..12.
extern int CalendarMonth;
// "January" .. "December", index 1..12.
extern const QStringList MonthNames;

class THolidayForm final : public QDialog {
    Q_OBJECT
public:
    explicit THolidayForm(QWidget* parent = nullptr);

    static const QString HelpTopic;

    void FormShow();
    void Button3Click(); // previous month
    void Button4Click(); // next month
    void Button2Click(); // add
    void Button5Click(); // remove
    void Button1Click(); // OK

    QCalendarWidget* Calendar1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* MonthLabel = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QListWidget* DatesList = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowCalendarMonth();
};

void registerHolidayDialog(DialogShow& host);
