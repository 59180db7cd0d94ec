#pragma once
// The currency symbol an administrator chooses in the settings dialog (the
// lock-out lifted): the override ticked, the symbol typed, OK. For tests of
// the windows that show money; they link the setting-up dialogs.

#include "core/Settings.h"
#include "setup/Settings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

inline void chooseCurrencySymbol(const QString& symbol) {
    AdminSettingsLockOut = false;
    TSettingsForm form;
    form.show();
    form.CheckBox3->setChecked(true);
    form.Edit3->setText(symbol);
    form.Button1->click();
}
