#pragma once
// Every message box, confirmation and file dialog of the program goes through
// this one layer, so a test can read the exact text and answer it. Texts keep
// their "\r" line breaks; only the display turns them into new lines.

#include <QString>
#include <QStringList>

// Plain: a bare message with no icon, captioned with the program's title.
enum class MsgDlgType { Warning, Error, Information, Confirmation, Plain };

// Buttons, combinable; the answer is one of them.
enum MsgDlgButton : int {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
};

class MessageLayer {
public:
    virtual ~MessageLayer() = default;
    // Shows a modal box and returns the button pressed (mbCancel, or mbNo
    // when there is no Cancel, for a box closed without an answer).
    virtual int messageDlg(const QString& text, MsgDlgType type, int buttons,
                           int helpContext = 0) = 0;
    // File dialogs; an empty result means cancelled.
    virtual QString openFileName(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    // The colour dialog, opened on Colour (0x00BBGGRR, as the settings keep
    // colours). False when cancelled; otherwise Colour holds the choice.
    // A layer without one cancels.
    virtual bool chooseColour(int& colour) {
        Q_UNUSED(colour);
        return false;
    }
    // The platform's warning beep.
    virtual void beep() = 0;
};

// The layer in use. Until one is set, a silent layer answers every box with
// its first button and cancels every file dialog.
MessageLayer& Messages();
void setMessageLayer(MessageLayer* layer);

// Shorthand in the class library's style. An error box's text is logged
// too.
int MessageDlg(const QString& text, MsgDlgType type, int buttons, int helpContext = 0);
