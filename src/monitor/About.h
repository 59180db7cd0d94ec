#pragma once
// The about window: the program's pictures, its version and the maker's web
// and mail addresses.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TLinkLabel;
class DialogShow;

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // FormCreate: the pictures and the version.
    explicit TAboutForm(QWidget* parent = nullptr);

    QLabel* BackGroundImage = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* VersionLabel = nullptr;
    TLinkLabel* LinkLabel1 = nullptr; // web
    TLinkLabel* LinkLabel2 = nullptr; // mail
    QPushButton* OKButton = nullptr;

public slots:
    void OKButtonClick();
};

// The version label the about and splash windows lay over the program's
// picture: small white text, right-aligned, with no background of its own.
// Its text and place are the caller's.
QLabel* NewVersionLabel(QWidget* parent, Qt::Alignment vertical);

// Makes ShowAboutForm open this window.
void registerAboutDialog(DialogShow& dialogs);
