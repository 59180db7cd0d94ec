#pragma once
// The windows' side of the dialog show procedures: one form variable per
// dialog, set exactly while the dialog exists, and the creators the windows
// register as they are built.

#include "core/Dialogs.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <map>

// The form variables. Each holds its dialog while it is open.
extern QPointer<QDialog> EditSessionForm;
extern QPointer<QDialog> LoginForm;
extern QPointer<QDialog> TimeZoneForm;
extern QPointer<QDialog> TimeZoneCopyForm;
extern QPointer<QDialog> SaveTimeZoneForm;
extern QPointer<QDialog> HolidayForm;
extern QPointer<QDialog> TimeZonePresetsForm;
extern QPointer<QDialog> TipForm;
extern QPointer<QDialog> AboutForm;
extern QPointer<QDialog> SplashForm;
extern QPointer<QDialog> WizardForm;
extern QPointer<QDialog> SessionPrintForm;
extern QPointer<QDialog> ReportForm;
extern QPointer<QDialog> SettingsForm;
// The account window: set from its first showing until it frees itself.
extern QPointer<QWidget> MainForm;
// The user and alarm editors are created and shown by the account window
// itself; they are declared here because NoDialogOpen counts them.
extern QPointer<QDialog> EditUserForm;
extern QPointer<QDialog> AlarmForm;

class DialogShow final : public DialogHost {
public:
    using DialogCreator = std::function<QDialog*()>;
    using WindowCreator = std::function<QWidget*()>;

    DialogShow();
    // Unregisters itself when it is still the host.
    ~DialogShow() override;
    DialogShow(const DialogShow&) = delete;
    DialogShow& operator=(const DialogShow&) = delete;

    // The function that creates a dialog (its constructor is its OnCreate).
    // A dialog without one opens nothing. For DialogId::Main the dialog is
    // shown modeless, as the account window is.
    void registerDialog(DialogId id, DialogCreator create);
    // The account window, which need not be a dialog.
    void registerMainForm(WindowCreator create);

    void ShowDialog(DialogId id) override;
    bool NoDialogOpen() const override;

    // The form variable of a modal dialog; null for DialogId::Main.
    static QPointer<QDialog>* formVariable(DialogId id);

private:
    void showMainForm();

    std::map<DialogId, DialogCreator> m_creators;
    WindowCreator m_mainCreator;
};
