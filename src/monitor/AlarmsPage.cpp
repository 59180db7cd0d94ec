#include "AlarmsPage.h"

#include <QPushButton>
#include <QVBoxLayout>

TAlarmsPage::TAlarmsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(this);
    Button12 = new QPushButton(QStringLiteral("&Add"), this);
    Button12->setObjectName(QStringLiteral("Button12"));
    layout->addWidget(Button12);
    Button14 = new QPushButton(QStringLiteral("&Edit"), this);
    Button14->setObjectName(QStringLiteral("Button14"));
    layout->addWidget(Button14);
    Button13 = new QPushButton(QStringLiteral("&Remove"), this);
    Button13->setObjectName(QStringLiteral("Button13"));
    layout->addWidget(Button13);
    layout->addStretch();
}
