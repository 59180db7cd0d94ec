#pragma once
// The account window's Users page: every user account.

#include "core/Views.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

class TUsersPage final : public QWidget, public UsersPageView {
    Q_OBJECT
public:
    explicit TUsersPage(QWidget* parent = nullptr);

    void SetUsersRows(const QList<UserRow>& rows, int selected) override;

    // Handlers.
    void Button10Click(); // Add
    void Button9Click();  // Edit
    void Button11Click(); // Remove
    void UsersListViewDblClick();
    // The list's popup menu.
    void Add3Click();
    void Edit5Click();
    void Remove4Click();
    // A choice in the window's UserNameCombo (the administrator's user
    // switch): logs that user in.
    void UserNameComboClick(const QString& loginName);

    QLabel* Label3 = nullptr;
    QTreeWidget* UsersListView = nullptr;
    QPushButton* Button10 = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* Button11 = nullptr;
    QMenu* PopupMenu5 = nullptr;
    QAction* Add3 = nullptr;
    QAction* Edit5 = nullptr;
    QAction* Remove4 = nullptr;

private:
    int SelectedRow() const;
};
