/*
 * Opens each modal dialog through the creator registered for its id and keeps it in its global
 * form variable while it runs, so a second request raises the open dialog instead of making
 * another. ShowDialog sends DialogId::Main and any unlisted id to the account window, which is
 * created once and shown modeless. The form variables are QPointers and go null when their dialog
 * is deleted. NoDialogOpen reads the same variables, plus the bill view.
 */
#include "DialogShow.h"

#include "core/Views.h"

#include <QTimer>

QPointer<QDialog> EditSessionForm;
QPointer<QDialog> LoginForm;
QPointer<QDialog> TimeZoneForm;
QPointer<QDialog> TimeZoneCopyForm;
QPointer<QDialog> SaveTimeZoneForm;
QPointer<QDialog> HolidayForm;
QPointer<QDialog> TimeZonePresetsForm;
QPointer<QDialog> TipForm;
QPointer<QDialog> AboutForm;
QPointer<QDialog> SplashForm;
QPointer<QDialog> WizardForm;
QPointer<QDialog> SessionPrintForm;
QPointer<QDialog> ReportForm;
QPointer<QDialog> SettingsForm;
QPointer<QWidget> MainForm;
QPointer<QDialog> EditUserForm;
QPointer<QDialog> AlarmForm;

namespace {

void bringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

DialogShow::DialogShow() = default;

// Clears the global host only when it is still this object, so a host registered after this one
// keeps its place.
DialogShow::~DialogShow() {
    if (Dialogs() == this)
        setDialogHost(nullptr);
}

void DialogShow::registerDialog(DialogId id, DialogCreator create) {
    // The DialogCreator is stored as a WindowCreator; this works because a QDialog pointer
    // converts to a QWidget pointer.
    if (id == DialogId::Main) {
        registerMainForm(std::move(create));
        return;
    }
    m_creators[id] = std::move(create);
}

void DialogShow::registerMainForm(WindowCreator create) {
    m_mainCreator = std::move(create);
}

// Any id not listed in the switch also gets null, which ShowDialog treats like DialogId::Main.
QPointer<QDialog>* DialogShow::formVariable(DialogId id) {
    switch (id) {
    case DialogId::EditSession:
        return &EditSessionForm;
    case DialogId::Login:
        return &LoginForm;
    case DialogId::TimeZone:
        return &TimeZoneForm;
    case DialogId::TimeZoneCopy:
        return &TimeZoneCopyForm;
    case DialogId::SaveTimeZone:
        return &SaveTimeZoneForm;
    case DialogId::Holiday:
        return &HolidayForm;
    case DialogId::TimezonePresets:
        return &TimeZonePresetsForm;
    case DialogId::TipOfTheDay:
        return &TipForm;
    case DialogId::About:
        return &AboutForm;
    case DialogId::Splash:
        return &SplashForm;
    case DialogId::Wizard:
        return &WizardForm;
    case DialogId::SessionPrint:
        return &SessionPrintForm;
    case DialogId::Report:
        return &ReportForm;
    case DialogId::Settings:
        return &SettingsForm;
    case DialogId::Main:
        break;
    }
    return nullptr;
}

void DialogShow::ShowDialog(DialogId id) {
    QPointer<QDialog>* variable = formVariable(id);
    if (!variable) {
        showMainForm();
        return;
    }
    // Modal dialogs block every other window, so only the tray or a timer
    // gets here while the dialog is open.
    if (*variable) {
        bringToFront(*variable);
        return;
    }
    // A missing or empty creator opens nothing and leaves the variable null.
    const auto creator = m_creators.find(id);
    if (creator == m_creators.end() || !creator->second)
        return;
    QPointer<QDialog> dialog = creator->second();
    if (!dialog)
        return;
    *variable = dialog;
    // The splash closes itself: its timer must run before the modal loop
    // starts, or the showing would never end.
    if (id == DialogId::Splash) {
        // The timer is found by its object name, so a splash whose timer has another name stays
        // open until closed some other way.
        if (QTimer* timer = dialog->findChild<QTimer*>(QStringLiteral("Timer1")))
            timer->start();
    }
    // Blocks until the dialog closes, and the variable stays set for that whole time.
    dialog->exec();
    // The dialog may have deleted itself on closing.
    if (dialog)
        dialog->deleteLater();
    *variable = nullptr;
}

void DialogShow::showMainForm() {
    // Builds the window only when none exists, and builds it again after the old one has been
    // deleted.
    if (!MainForm && m_mainCreator)
        MainForm = m_mainCreator();
    if (MainForm)
        bringToFront(MainForm);
}

bool DialogShow::NoDialogOpen() const {
    // An open bill counts as an open dialog.
    if (const BillView* bill = Bill(); bill && bill->IsBillVisible())
        return false;
    // Login and Splash are not in this list, so they never make this false.
    const QPointer<QDialog>* counted[] = {
        &EditSessionForm,  &TimeZonePresetsForm, &TimeZoneCopyForm, &TimeZoneForm, &SettingsForm,
        &HolidayForm,      &AlarmForm,           &EditUserForm,     &TipForm,      &WizardForm,
        &SessionPrintForm, &SaveTimeZoneForm,    &ReportForm,       &AboutForm,
    };
    for (const QPointer<QDialog>* variable : counted) {
        if (*variable)
            return false;
    }
    return true;
}
