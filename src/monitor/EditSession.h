#pragma once
// The session editor: corrects one recorded session's start time, end time
// and cost, the cost typed or worked out from the tariff of its day.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMoneyEdit;
class DialogShow;

class TEditSessionForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditSessionForm(QWidget* parent = nullptr);

    // The text converts to a time of day ("h:mm", "hh:mm:ss", the locale's
    // time separator).
    static bool IsValidTimeText(const QString& Text);

    void FormShow();
    void StartTimeMaskEditChange();
    void EndTimeMaskEditChange();
    void Button3Click(); // Calculate
    void Button1Click(); // OK
    void Button2Click(); // Cancel

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* StartTimeMaskEdit = nullptr;
    QLineEdit* EndTimeMaskEdit = nullptr;
    QLineEdit* TimeOnlineMaskEdit = nullptr;
    TMoneyEdit* CostEdit = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Seconds of "hh:nn:ss".
    int TimeOnlineSeconds() const;

    // The session being edited, taken from the account window's selected
    // row when the editor is shown: the ticks run on while it is open, and
    // may refill that list or change the user.
    int m_user = 0;
    QString m_dateText;
    int m_session = -1;
    // A time was edited since the editor was filled: only then does OK
    // store the time online shown.
    bool m_timesEdited = false;
};

// Registers the editor with the dialog show procedures.
void registerEditSessionDialog(DialogShow& dialogs);
