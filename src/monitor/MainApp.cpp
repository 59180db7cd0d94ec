#include "MainApp.h"

#include "core/Startup.h"
#include "gui/TrayIcon.h"

#include <QApplication>
#include <QMenu>

TMainAppForm* MainAppForm = nullptr;

// The windows' resources live in a static library: register them before use.
static void initGuiResources() {
    Q_INIT_RESOURCE(gui);
}

TMainAppForm::TMainAppForm(QWidget* parent) : QWidget(parent) {
    initGuiResources();
    setObjectName(QStringLiteral("MainAppForm"));
    setWindowTitle(QStringLiteral("Wendrel"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/wendrel.svg")));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* exit = m_menu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, &TMainAppForm::ExitClick);
    m_tray = new TrayIcon(windowIcon(), m_menu, this);
    MainAppForm = this;
}

TMainAppForm::~TMainAppForm() {
    if (MainAppForm == this)
        MainAppForm = nullptr;
}

void TMainAppForm::ExitClick() {
    CloseAppAndTidy();
    QApplication::quit();
}
