#pragma once
// The bill-date editor of the wizard, the user editor and the bill window:
// for weekly and monthly accounts a list of weekdays or days of the month,
// for quarterly and yearly accounts a day and a month edit, each of two
// characters. The bill date is stored as text: the weekday 1 (Monday) .. 7,
// the day of the month 1 .. 31, or the short date text of the day and month
// in the year 1998.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

class TBillDateEdit : public QWidget {
    Q_OBJECT
public:
    // The labels' object names, which differ from window to window.
    struct LabelNames {
        const char* title;  // "Bill Date" / "Next Bill Date"
        const char* period; // "of each month"
        const char* day;    // "Day"
        const char* month;  // "Month"
    };
    static constexpr int BillDateYear = 1998;

    explicit TBillDateEdit(const LabelNames& names, QWidget* parent = nullptr);

    // The title is the host's to place (a form row, say).
    QLabel* TitleLabel = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* PeriodLabel = nullptr;
    QLabel* DayLabel = nullptr;
    QLineEdit* DayEdit = nullptr;
    QLabel* MonthLabel = nullptr;
    QLineEdit* MonthEdit = nullptr;

    // When on (the default), setAccountType titles the editor "Bill Date",
    // or "Next Bill Date" for a quarterly account.
    void setTitleFollowsType(bool on) { m_titleFollowsType = on; }

    // Rebuilds the editor for an account type (0 weekly, 1 monthly,
    // 2 quarterly, 3 yearly), showing the day today.
    void setAccountType(int type, const QDate& today);
    int accountType() const { return m_type; }
    // Shows a stored bill date for the account type set. A weekday or day
    // that is no number selects nothing; a date text that is no date leaves
    // the day shown.
    void showBillDate(const QString& billDate);
    // The text to store; empty when nothing is chosen or the day and month
    // form no date.
    QString billDate() const;
    bool isValid() const { return !billDate().isEmpty(); }
    // The list and the edits together (the label stay).
    void setEditable(bool on);

signals:
    // The user chose a day in the list.
    void dayChosen();
    // The day or month edit was left.
    void dateExited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* twoDigitEdit(const char* name);

    int m_type = 1;
    bool m_titleFollowsType = true;
};
