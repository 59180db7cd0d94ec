#include "UsersPage.h"

#include <QPushButton>
#include <QVBoxLayout>

TUsersPage::TUsersPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet6"));
    auto* layout = new QVBoxLayout(this);
    Button10 = new QPushButton(QStringLiteral("&Add"), this);
    Button10->setObjectName(QStringLiteral("Button10"));
    layout->addWidget(Button10);
    Button9 = new QPushButton(QStringLiteral("&Edit"), this);
    Button9->setObjectName(QStringLiteral("Button9"));
    layout->addWidget(Button9);
    Button11 = new QPushButton(QStringLiteral("&Remove"), this);
    Button11->setObjectName(QStringLiteral("Button11"));
    layout->addWidget(Button11);
    layout->addStretch();
}

void TUsersPage::UserNameComboClick(const QString&) {}
