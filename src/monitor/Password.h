#pragma once
// The login dialog: the user picks a login name and types the password.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class DialogShow;

class TLoginForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 1065;
    static const QString HelpTopic; // "IDH_login_window"

    explicit TLoginForm(QWidget* parent = nullptr);

    QComboBox* UserNameCombo = nullptr;
    QLineEdit* PasswordText = nullptr;
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Cancel
    QPushButton* Button3 = nullptr; // Help

public slots:
    // Runs each time the dialog becomes active: on showing, and again when a
    // message box over it closes.
    void FormActivate();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A message box over the dialog, which activates the dialog again when it
    // closes.
    void tell(const QString& text);
};

// Makes ShowLoginForm open this dialog.
void registerLoginDialog(DialogShow& dialogs);
