/*
 * Shows a centred, always-on-top login box that lists the login names and checks a typed password
 * against them. Each showing runs FormActivate, which refills the names, preselects the previous
 * user and clears the password, and every message box shown through tell runs it again. OK scans
 * the names in order, where the user number is one more than the list index. On the first matching
 * password it sets the current user, the previous user and the admin state, then calls LoginUser
 * and accepts. Cancel rejects, Help opens the login help topic, and registerLoginDialog lets the
 * dialog show procedures build a fresh form.
 */
#include "Password.h"

#include "controls/AppIcon.h"
#include "core/GlobalUnit.h"
#include "core/UserRecords.h"
#include "gui/DialogShow.h"
#include "platform/Help.h"
#include "platform/MessageLayer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

const QString TLoginForm::HelpTopic = QStringLiteral("IDH_login_window");

// The box stays on top, and its title bar is customised to show only the title, so no window
// buttons appear there.
TLoginForm::TLoginForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Wendrel - User Login"));
    setProperty("helpContext", HelpContext);

    auto* Label1 = new QLabel(QStringLiteral("Please enter your user name and password. Please "
                                             "note that all entries are case sensitive."),
                              this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setFixedWidth(260);
    auto* Label2 = new QLabel(QStringLiteral("User Name"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    auto* Label3 = new QLabel(QStringLiteral("Password"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    auto* Image4 = new QLabel(this);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setPixmap(WendrelIcon().pixmap(48, 48));
    Image4->setAlignment(Qt::AlignTop);

    UserNameCombo = new QComboBox(this);
    UserNameCombo->setObjectName(QStringLiteral("UserNameCombo"));
    UserNameCombo->setEditable(false);
    PasswordText = new QLineEdit(this);
    PasswordText->setObjectName(QStringLiteral("PasswordText"));
    PasswordText->setEchoMode(QLineEdit::Password);
    PasswordText->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // OK is the default button and the other two are not auto-default, so Enter goes to OK rather
    // than to a focused Cancel or Help.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button3 = new QPushButton(QStringLiteral("&Help"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TLoginForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TLoginForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TLoginForm::Button3Click);

    auto* fields = new QGridLayout;
    fields->addWidget(Label2, 0, 0);
    fields->addWidget(UserNameCombo, 0, 1);
    fields->addWidget(Label3, 1, 0);
    fields->addWidget(PasswordText, 1, 1);
    auto* text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addLayout(fields);
    auto* top = new QHBoxLayout;
    top->addWidget(Image4);
    top->addLayout(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The box is sized once to its laid-out contents and then locked, so it cannot be resized.
    adjustSize();
    setFixedSize(size());

    setTabOrder(UserNameCombo, PasswordText);
    setTabOrder(PasswordText, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
}

void TLoginForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show sent by the window system, such as on restoring, leaves the position and the fields
    // alone; only a show from the program recentres and refills.
    if (event->spontaneous())
        return;
    // The box is centred on the part of the primary screen that is free of panels; with no screen
    // it keeps its place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The window system does not reliably tell a dialog that it became
    // active, so the dialog's showing counts as its activation.
    FormActivate();
}

void TLoginForm::FormActivate() {
    // Clearing before adding keeps the list equal to the current login names, where position i
    // stands for user i + 1.
    UserNameCombo->clear();
    UserNameCombo->addItems(LoginNames());
    // A filled list starts with nothing chosen unless a previous user is.
    UserNameCombo->setCurrentIndex(-1);
    // Users count from 1 and the list from 0, so previous user 3 selects the third name. An
    // out-of-range previous user leaves nothing chosen and the focus where it was.
    if (PreviousUser >= 1 && PreviousUser <= NumberOfUsers) {
        UserNameCombo->setCurrentIndex(PreviousUser - 1);
        PasswordText->setFocus();
    }
    // The password is cleared on every activation, so after any box the user types it again.
    PasswordText->clear();
}

void TLoginForm::tell(const QString& text) {
    MessageDlg(text, MsgDlgType::Information, mbOK);
    FormActivate();
}

void TLoginForm::Button1Click() {
    // Switching user is refused while a session is open, and the box refills the dialog.
    if (SessionOpen) {
        tell(QStringLiteral("Please close this session before loging on as a different user"));
        return;
    }
    // With no users, OK does nothing and the dialog stays open.
    if (NumberOfUsers == 0)
        return;
    // Taken once: every box below refills the dialog when it closes, and the
    // scan must go on with what was entered.
    const QString name = UserNameCombo->currentText();
    const QString password = PasswordText->text();
    const QStringList names = LoginNames();
    bool nameFound = false;
    int user = 0;
    // The scan stops at the first entry whose name and password both match; each earlier entry
    // with the same name but another password shows its own box. For names Ann, Bob, Ann and the
    // third entry's password, one box appears and user 3 logs in.
    for (int u = 1; u <= names.size() && user == 0; ++u) {
        if (names[u - 1] != name)
            continue;
        nameFound = true;
        if (PasswordMatches(u, password))
            user = u;
        else
            tell(QStringLiteral("Password entered is incorrect for user ") + name + '.');
    }
    if (user != 0) {
        CurrentUser = user;
        PreviousUser = user;
        // Only user 1 is the administrator.
        IsAdmin = user == 1;
        LoginUser();
        accept();
        return;
    }
    // A found name with a wrong password has already had its box, so only an unknown name gets
    // this one.
    if (!nameFound)
        tell(QStringLiteral("User ") + name + QStringLiteral(" was not found in the database."));
}

void TLoginForm::Button2Click() {
    reject();
}

void TLoginForm::Button3Click() {
    ShowHelpTopic(HelpTopic);
}

void registerLoginDialog(DialogShow& dialogs) {
    // The dialog show procedures build the form through this factory when they need one.
    dialogs.registerDialog(DialogId::Login, [] { return new TLoginForm; });
}
