#pragma once
// Running Wendrel's own start-up on a copy of the ten-year database.

#include "platform/MessageLayer.h"

#include <QString>

// Copies the database of sourceFolder (or generates one, when it is empty)
// into homeFolder and readies it for an unattended start: the generated
// user logs in by itself (no wizard, no login box), no splash window, no
// time server, no sounds and no backup, and a tariff of one zone over the
// whole day so an opened session stays open. False with error set when the
// copy could not be made.
bool PrepareProgramFolder(const QString& sourceFolder, const QString& homeFolder, QString* error);

// Texts of the settings PrepareProgramFolder changes, for the output.
extern const char* const PreparedSettingsNote;

// Message boxes are reported to the parent ("message=...") and answered with
// their first button: a box during a run means the run is not the normal
// unattended one.
class ReportingMessages final : public MessageLayer {
public:
    int messageDlg(const QString& text, MsgDlgType type, int buttons, int helpContext) override;
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void beep() override {}
};
