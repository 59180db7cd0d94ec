#include "MessageLayer.h"

namespace {

class SilentLayer final : public MessageLayer {
public:
    int messageDlg(const QString&, MsgDlgType, int buttons, int) override {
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
    return Messages().messageDlg(text, type, buttons, helpContext);
}
