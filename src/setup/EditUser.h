#pragma once
// The user editor: adds a user account or edits one. Its opener (the Users
// page) captions it "Add new user" or "Edit user", fills it for an edit and
// shows it modally; the caption tells the two apart.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TBillDateEdit;
class TOptionList;

class TEditUserForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditUserForm(QWidget* parent = nullptr);

    static constexpr int HelpContext = 1035;
    static const QString HelpTopic; // "IDH_users"

    // The user an edit writes to (row + 1 of the users list); -1 when adding.
    int UserNumber = -1;

    // Ticks restriction item i when bit i of Mask is set.
    void SetRestrictionMask(int Mask);
    int RestrictionMask() const;
    // Shows a stored "Bill Date" for the account type chosen.
    void SetBillDate(const QString& BillDate);

    // Handlers.
    void FormActivate();
    void AccountComboBoxChange();
    void Button1Click(); // OK
    void Button2Click(); // Cancel
    void Button3Click(); // Help

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* LoginNameText = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* RealNameText = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* PasswordText = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* ConfirmPasswordText = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* AccountComboBox = nullptr;
    TBillDateEdit* BillDateEdit = nullptr;
    // BillDateEdit's parts, by the names of this dialog.
    QLabel* Label7 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* DayEdit = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* MonthEdit = nullptr;
    QLabel* Label6 = nullptr;
    TOptionList* RestrictionsListView = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildIdentificationPage();
    QWidget* BuildRestrictionsPage();
    // The administrator is user 1: its names and restrictions are locked.
    bool EditsAdministrator() const;
};
