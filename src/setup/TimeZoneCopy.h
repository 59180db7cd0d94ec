#pragma once
// The copy dialog: the zones of the day type that the Phone Charges page
// shows, copied over those of the chosen other day types.

#include <QDialog>

class DialogShow;
class QLabel;
class QPushButton;
class TOptionList;

class TTimeZoneCopyForm final : public QDialog {
    Q_OBJECT
public:
    explicit TTimeZoneCopyForm(QWidget* parent = nullptr);

    void FormActivate();
    void Button2Click(); // copy
    void Button1Click(); // cancel

    TOptionList* DaysListView = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

void registerTimeZoneCopyDialog(DialogShow& host);
