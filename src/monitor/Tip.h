#pragma once
// The tip of the day: one tip at a time, going on through the tips from
// where the last showing stopped.

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QShowEvent;
class QKeyEvent;
class DialogShow;

class TTipForm : public QDialog {
    Q_OBJECT
public:
    // FormCreate: builds the window and fills Tips.
    explicit TTipForm(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr; // the white panel
    QFrame* Panel2 = nullptr; // the grey bar down its left side
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Bevel1 = nullptr; // the rule under the heading
    QLabel* TipLabel = nullptr;
    QCheckBox* ShowTipCheck = nullptr;
    QPushButton* Button2 = nullptr; // Next Tip
    QPushButton* Button1 = nullptr; // Close

public slots:
    void FormShow();
    void Button2Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    // Esc is the Close button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowNextTip();
};

// Makes ShowTipOfTheDayForm open this window.
void registerTipDialog(DialogShow& dialogs);
