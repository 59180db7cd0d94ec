#include "QtMessageLayer.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct ButtonMap {
    int ours;
    QMessageBox::StandardButton qt;
};

constexpr ButtonMap buttonMap[] = {
    {mbYes, QMessageBox::Yes},       {mbNo, QMessageBox::No},       {mbOK, QMessageBox::Ok},
    {mbCancel, QMessageBox::Cancel}, {mbAbort, QMessageBox::Abort}, {mbRetry, QMessageBox::Retry},
    {mbIgnore, QMessageBox::Ignore},
};

QString captionFor(MsgDlgType type) {
    switch (type) {
    case MsgDlgType::Warning:
        return QStringLiteral("Warning");
    case MsgDlgType::Error:
        return QStringLiteral("Error");
    case MsgDlgType::Information:
        return QStringLiteral("Information");
    case MsgDlgType::Confirmation:
        return QStringLiteral("Confirm");
    case MsgDlgType::Plain:
        return QApplication::applicationName();
    }
    return {};
}

QMessageBox::Icon iconFor(MsgDlgType type) {
    switch (type) {
    case MsgDlgType::Warning:
        return QMessageBox::Warning;
    case MsgDlgType::Error:
        return QMessageBox::Critical;
    case MsgDlgType::Information:
        return QMessageBox::Information;
    case MsgDlgType::Confirmation:
        return QMessageBox::Question;
    case MsgDlgType::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int QtMessageLayer::messageDlg(const QString& text, MsgDlgType type, int buttons, int) {
    QMessageBox box(iconFor(type), captionFor(type), QString(text).replace('\r', '\n'));
    QMessageBox::StandardButtons qtButtons;
    for (const ButtonMap& m : buttonMap)
        if (buttons & m.ours)
            qtButtons |= m.qt;
    if (!qtButtons)
        qtButtons = QMessageBox::Ok;
    box.setStandardButtons(qtButtons);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonMap& m : buttonMap)
        if (m.qt == clicked)
            return m.ours;
    return (buttons & mbCancel) ? mbCancel : (buttons & mbNo) ? mbNo : mbOK;
}

QString QtMessageLayer::openFileName(const QString& caption, const QString& folder,
                                     const QString& filter) {
    return QFileDialog::getOpenFileName(nullptr, caption, folder, filter);
}

QString QtMessageLayer::saveFileName(const QString& caption, const QString& folder,
                                     const QString& filter) {
    return QFileDialog::getSaveFileName(nullptr, caption, folder, filter);
}

bool QtMessageLayer::chooseColour(int& colour) {
    const QColor start(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start);
    if (!chosen.isValid())
        return false;
    colour = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    return true;
}

void QtMessageLayer::beep() {
    QApplication::beep();
}
