/*
 * Builds the account window's Users page: a single-select list of users, a popup menu and three
 * buttons, with the popup items and a double-click sent to the same Add, Edit and Remove handlers
 * as the buttons. Rows come in from outside through SetUsersRows, and a row's position stands for
 * user number row + 1, so the list must be in the stored users' order. Every editing handler first
 * refuses while a session is open. Add and Edit run TEditUserForm modally and delete it once exec
 * returns. UserNameComboClick switches the logged-in user by login name.
 */
#include "UsersPage.h"

#include "controls/ColumnWidths.h"
#include "core/Extended.h"
#include "core/Periods.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/UserRecords.h"
#include "core/Users.h"
#include "gui/DialogShow.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"
#include "setup/EditUser.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString SessionOpenText = QStringLiteral("You cannot edit users while a session is open.");

// True after telling the user why, so a caller only has to return; false lets the caller go on.
bool refuseWhileSessionOpen() {
    if (!SessionOpen)
        return false;
    MessageDlg(SessionOpenText, MsgDlgType::Information, mbOK);
    return true;
}

} // namespace

TUsersPage::TUsersPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet6"));
    auto* layout = new QVBoxLayout(this);

    Label3 = new QLabel(QStringLiteral("Current users in database :"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(Label3);

    UsersListView = new QTreeWidget(this);
    UsersListView->setObjectName(QStringLiteral("UsersListView"));
    UsersListView->setHeaderLabels({QStringLiteral("User login name"), QStringLiteral("Real name"),
                                    QStringLiteral("Account type"),
                                    QStringLiteral("Creation Date")});
    // Pixel widths for the four columns, in header order.
    SetColumnWidths(UsersListView, {145, 190, 110, 106});
    UsersListView->setRootIsDecorated(false);
    UsersListView->setItemsExpandable(false);
    UsersListView->setAllColumnsShowFocus(true);
    UsersListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    UsersListView->setSelectionMode(QAbstractItemView::SingleSelection);
    UsersListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UsersListView->header()->setSectionsMovable(false);
    layout->addWidget(UsersListView, 1);
    connect(UsersListView, &QTreeWidget::itemDoubleClicked, this,
            [this] { UsersListViewDblClick(); });

    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    Add3 = PopupMenu5->addAction(QStringLiteral("&Add"));
    Add3->setObjectName(QStringLiteral("Add3"));
    Edit5 = PopupMenu5->addAction(QStringLiteral("&Edit"));
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Remove4 = PopupMenu5->addAction(QStringLiteral("&Remove"));
    Remove4->setObjectName(QStringLiteral("Remove4"));
    connect(Add3, &QAction::triggered, this, [this] { Add3Click(); });
    connect(Edit5, &QAction::triggered, this, [this] { Edit5Click(); });
    connect(Remove4, &QAction::triggered, this, [this] { Remove4Click(); });
    UsersListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in viewport coordinates and is mapped to the screen, where popup expects
    // it.
    connect(UsersListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu5->popup(UsersListView->viewport()->mapToGlobal(at));
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button10 = new QPushButton(QStringLiteral("&Add"), this);
    Button10->setObjectName(QStringLiteral("Button10"));
    buttons->addWidget(Button10);
    Button9 = new QPushButton(QStringLiteral("&Edit"), this);
    Button9->setObjectName(QStringLiteral("Button9"));
    buttons->addWidget(Button9);
    Button11 = new QPushButton(QStringLiteral("&Remove"), this);
    Button11->setObjectName(QStringLiteral("Button11"));
    buttons->addWidget(Button11);
    layout->addLayout(buttons);
    connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
}

// Rebuilds the whole list. An out-of-range selected index, such as -1 or rows.size(), finds no
// item, so the list is left with nothing selected.
void TUsersPage::SetUsersRows(const QList<UserRow>& rows, int selected) {
    UsersListView->clear();
    for (const UserRow& row : rows)
        new QTreeWidgetItem(UsersListView,
                            {row.loginName, row.realName, row.accountType, row.creationDate});
    RefitColumns(UsersListView);
    if (QTreeWidgetItem* item = UsersListView->topLevelItem(selected)) {
        UsersListView->setCurrentItem(item);
        UsersListView->scrollToItem(item);
    }
}

// The current item can exist without being selected, so both are checked; -1 means there is no row
// to act on.
int TUsersPage::SelectedRow() const {
    QTreeWidgetItem* item = UsersListView->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return UsersListView->indexOfTopLevelItem(item);
}

void TUsersPage::Button10Click() {
    TRACK("Properties", "Button10Click");
    if (refuseWhileSessionOpen())
        return;
    auto* form = new TEditUserForm(window());
    EditUserForm = form;
    form->setWindowTitle(QStringLiteral("Add new user"));
    // Index 1 is the account type preselected for a new user. AccountComboBoxChange is called by
    // hand after the index is set.
    form->AccountComboBox->setCurrentIndex(1);
    form->AccountComboBoxChange();
    form->exec();
    delete form;
}

void TUsersPage::Button9Click() {
    TRACK("Properties", "Button9Click");
    if (refuseWhileSessionOpen())
        return;
    const int row = SelectedRow();
    // With no users, or no selected row, Edit does nothing.
    if (NumberOfUsers == 0 || row < 0)
        return;
    // User numbers start at 1: the third row (row 2) edits user 3.
    const int user = row + 1;
    const QTreeWidgetItem* item = UsersListView->topLevelItem(row);
    auto* form = new TEditUserForm(window());
    EditUserForm = form;
    form->setWindowTitle(QStringLiteral("Edit user"));
    form->UserNumber = user;
    // Restrictions, password and bill date come from the stored record. Login name, real name and
    // account type come from the list row's text.
    const TUserInfo stored = ReadUser(user);
    form->SetRestrictionMask(stored.Restrictions);
    form->LoginNameText->setText(item->text(0));
    form->RealNameText->setText(item->text(1));
    form->PasswordText->setText(stored.Password);
    form->ConfirmPasswordText->setText(stored.Password);
    // The account type's text is turned back into the combo's index.
    form->AccountComboBox->setCurrentIndex(AccountTypeStringToInteger(item->text(2)));
    form->AccountComboBoxChange();
    form->SetBillDate(stored.BillDate);
    form->exec();
    delete form;
}

void TUsersPage::UsersListViewDblClick() {
    TRACK("Properties", "UsersListViewDblClick");
    // A double-click on an empty part of the list selects nothing, so it opens no editor.
    if (SelectedRow() >= 0)
        Button9Click();
}

void TUsersPage::Add3Click() {
    TRACK("Properties", "Add3Click");
    Button10Click();
}

void TUsersPage::Edit5Click() {
    TRACK("Properties", "Edit5Click");
    Button9Click();
}

void TUsersPage::Remove4Click() {
    TRACK("Properties", "Remove4Click");
    Button11Click();
}

void TUsersPage::Button11Click() {
    TRACK("Properties", "Button11Click");
    if (refuseWhileSessionOpen())
        return;
    const int row = SelectedRow();
    if (row < 0)
        return;
    const int user = row + 1;
    const QString loginName = UsersListView->topLevelItem(row)->text(0);
    // The administrator is user 1, whatever the name says.
    if (user == 1) {
        MessageDlg(QStringLiteral("You cannot remove the Admin user!"), MsgDlgType::Information,
                   mbOK);
        return;
    }
    // The question is asked only when DeletePrompt is set, and any answer but Yes stops the
    // removal.
    if (DeletePrompt && MessageDlg(QStringLiteral("Are you sure you want to remove the user?"),
                                   MsgDlgType::Confirmation, mbYes | mbNo) != mbYes)
        return;
    // A session may have opened while the box was up, or the users changed.
    if (refuseWhileSessionOpen())
        return;
    // The stored name at position user - 1 must still be the one read before the prompt. If "bob"
    // was row 2 when the button was pressed but LoginNames()[2] is now "carol", nothing is
    // removed.
    if (LoginNames().value(user - 1) != loginName)
        return;
    // Removing oneself logs out first, and if the log-out did not take, the removal stops.
    if (user == CurrentUser) {
        MessageDlg(QStringLiteral("You are trying to delete the currently logged in user. You will "
                                  "be logged out first."),
                   MsgDlgType::Information, mbOK);
        LogOutUser();
        if (LoggedIn)
            return;
    }
    if (!RemoveUser(user))
        return;
    // The list is refreshed only after RemoveUser succeeded.
    UpdateUsersList();
}

void TUsersPage::UserNameComboClick(const QString& loginName) {
    if (SessionOpen) {
        // During a session the combo is reset to the current user (index CurrentUser - 1), so the
        // choice is undone before the message.
        if (AccountWindowView* window = AccountWindow())
            window->SetUserNameItems(LoginNames(), CurrentUser - 1);
        MessageDlg(QStringLiteral("Please close this session first."), MsgDlgType::Plain, mbOK);
        return;
    }
    if (NumberOfUsers == 0)
        return;
    const QStringList names = LoginNames();
    // An exact, case-sensitive match, and the first one when names repeat.
    const int found = names.indexOf(loginName);
    if (found < 0) {
        MessageDlg(QStringLiteral("User ") + loginName +
                       QStringLiteral(" was not found in the database."),
                   MsgDlgType::Information, mbOK);
        return;
    }
    // CurrentUser is set before LoginUser runs.
    CurrentUser = found + 1;
    LoginUser();
}
