/*
 * A two-digit line edit for hours or minutes. A validator admits only digits, and a textChanged
 * handler cuts longer text to two characters. value parses and clamps, and setValue writes back
 * zero-padded. Leaving the edit or pressing Enter normalises the text and emits exited.
 */
#include "TimeEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace {
constexpr int TimeEditLength = 2;
}

TTimeEdit::TTimeEdit(int max, QWidget* parent) : QLineEdit(parent), m_max(max) {
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    setAlignment(Qt::AlignCenter);
    setText(QStringLiteral("00"));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.size() <= TimeEditLength)
            return;
        // setText re-emits textChanged with two characters, which returns at the size check, so
        // there is no loop; pasting "123" leaves "12".
        setText(text.left(TimeEditLength));
        setCursorPosition(TimeEditLength);
    });
}

int TTimeEdit::value() const {
    bool ok = false;
    const int number = text().toInt(&ok);
    // For example, with m_max 59, "75" gives 59, and empty text fails toInt and gives 0.
    return ok ? qBound(0, number, m_max) : 0;
}

void TTimeEdit::setValue(int value) {
    // Padded to width 2 with '0', so 7 is written "07".
    setText(QStringLiteral("%1").arg(qBound(0, value, m_max), 2, 10, QLatin1Char('0')));
}

void TTimeEdit::normalise() {
    setValue(value());
}

void TTimeEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Leaving the edit, not a box or menu taking the window's focus.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    normalise();
    emit exited();
}

void TTimeEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Taken here, so Enter presses no button of the dialog.
        normalise();
        emit exited();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TTimeEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    // Selected after the base release, which would otherwise clear the selection, so the next two
    // digits typed replace both.
    selectAll();
}
