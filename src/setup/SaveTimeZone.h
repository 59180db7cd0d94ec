#pragma once
// The save dialog: the logged-in user's whole tariff as a named preset file.

#include <QDialog>

class DialogShow;
class QLabel;
class QLineEdit;
class QPushButton;
class TLinkLabel;

class TSaveTimeZoneForm final : public QDialog {
    Q_OBJECT
public:
    explicit TSaveTimeZoneForm(QWidget* parent = nullptr);

    void FormShow();
    void Button1Click(); // save
    void Button2Click(); // cancel

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    TLinkLabel* LinkLabel1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

void registerSaveTimeZoneDialog(DialogShow& host);
