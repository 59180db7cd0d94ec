#pragma once
// The bill window: lives for the whole run, shown when an account period
// ends and from the account window. The figures of a chosen period, and the
// bill date, saved as soon as it is changed.

#include "core/Views.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBillDateEdit;

class TBillForm : public QDialog, public BillView {
    Q_OBJECT
public:
    explicit TBillForm(QWidget* parent = nullptr);
    ~TBillForm() override;

    // BillView
    bool IsBillVisible() const override;
    void ShowEndOfPeriodBill() override;
    void ShowBill() override;

    // Handlers.
    void FormShow();
    void AccountComboBoxClick();
    void ComboBox1Click();
    void DayEditExit();
    void MonthEditExit();
    // The day and month edits' own aids (the cut to two characters, the
    // click that selects) are the bill-date control's; these record them.
    void MonthEditChange();
    void DayEditClick();
    void MonthEditClick();
    void Button1Click(); // OK
    void Button2Click(); // Print
    // Stores the bill date shown and works the account period out again.
    void SaveBillDate();

    QLabel* Label1 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* AccountComboBox = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* ConnectionsText = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* OnlineText = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* CostText = nullptr;
    TBillDateEdit* BillDate = nullptr; // Label7, ComboBox1, DayEdit, MonthEdit, Label8..10
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The period list filled again, on the current period, and its figures.
    void FillPeriods();
};

extern TBillForm* BillForm;
