#pragma once
// The splash window shown at start-up: the program's picture and version,
// closing itself after two seconds.

#include <QDialog>

class QFrame;
class QLabel;
class QShowEvent;
class QTimer;
class DialogShow;

class TSplashForm : public QDialog {
    Q_OBJECT
public:
    // FormCreate: the picture. Timer1 stays off until the show procedure
    // switches it on.
    explicit TSplashForm(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* VersionLabel = nullptr;
    QTimer* Timer1 = nullptr;

public slots:
    void FormActivate();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
};

// Makes ShowSplashForm open this window.
void registerSplashDialog(DialogShow& dialogs);
