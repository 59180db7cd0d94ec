#include "SessionsPage.h"

#include <QPushButton>
#include <QVBoxLayout>

TSessionsPage::TSessionsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(this);
    Button7 = new QPushButton(QStringLiteral("&Edit"), this);
    Button7->setObjectName(QStringLiteral("Button7"));
    layout->addWidget(Button7);
    Button18 = new QPushButton(QStringLiteral("&Remove"), this);
    Button18->setObjectName(QStringLiteral("Button18"));
    layout->addWidget(Button18);
    layout->addStretch();
}

void TSessionsPage::Savesessioninfoas1Click() {}
