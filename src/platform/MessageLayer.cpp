/*
 * Keeps the current message layer in one pointer, which starts at a silent layer and falls back to
 * it whenever null is set. MessageDlg logs an error's text on one line, with each \r turned into a
 * space, and then hands every box to the current layer.
 */
#include "MessageLayer.h"

#include "Logging.h"

namespace {

class SilentLayer final : public MessageLayer {
public:
    int messageDlg(const QString&, MsgDlgType, int buttons, int) override {
        // Tries the button bits from mbYes upward and answers the lowest one offered, so mbYes |
        // mbNo gives mbYes and mbOK | mbCancel gives mbOK. With no known bit set it answers mbOK.
        for (int b = 1; b <= mbIgnore; b <<= 1)
            if (buttons & b)
                return b;
        return mbOK;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void beep() override {}
};

SilentLayer silentLayer;
MessageLayer* current = &silentLayer;

} // namespace

MessageLayer& Messages() {
    return *current;
}

void setMessageLayer(MessageLayer* layer) {
    current = layer ? layer : &silentLayer;
}

int MessageDlg(const QString& text, MsgDlgType type, int buttons, int helpContext) {
    // Every error the user is shown leaves a trace, on one line each.
    if (type == MsgDlgType::Error)
        qCWarning(lcWindows, "%s", qUtf8Printable(QString(text).replace(u'\r', u' ')));
    return Messages().messageDlg(text, type, buttons, helpContext);
}
