#pragma once
// The message layer on Qt Widgets: modal message boxes, file dialogs and
// the colour dialog.

#include "platform/MessageLayer.h"

class QtMessageLayer final : public MessageLayer {
public:
    int messageDlg(const QString& text, MsgDlgType type, int buttons, int helpContext) override;
    QString openFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    bool chooseColour(int& colour) override;
    void beep() override;
};
