#pragma once
// The account window's Users page: every user account.

#include "core/Views.h"

#include <QWidget>

class QPushButton;

class TUsersPage final : public QWidget, public UsersPageView {
    Q_OBJECT
public:
    explicit TUsersPage(QWidget* parent = nullptr);

    // A choice in the window's UserNameCombo (the administrator's user
    // switch): logs that user in.
    void UserNameComboClick(const QString& loginName);

    QPushButton* Button10 = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* Button11 = nullptr;
};
