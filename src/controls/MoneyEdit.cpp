/*
 * Makes a line edit whose validator refuses minus signs and which trims over-long text on every
 * textChanged, including changes made by setText. When focus leaves for a reason other than a
 * window or popup switch, the edit reformats its value to four decimals and then emits exited.
 */
#include "MoneyEdit.h"

#include "platform/Locale.h"

#include <QFocusEvent>
#include <QValidator>

namespace {

// Refuses any text with a minus sign, typed or pasted.
class NoMinusValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Both the ASCII hyphen and the Unicode minus sign count, so a pasted typographic minus is
    // refused too.
    State validate(QString& input, int&) const override {
        return input.contains(QLatin1Char('-')) || input.contains(QChar(0x2212)) ? Invalid
                                                                                 : Acceptable;
    }
};

} // namespace

TMoneyEdit::TMoneyEdit(QWidget* parent) : TMoneyEdit(DefaultLimit, parent) {}

TMoneyEdit::TMoneyEdit(int limit, QWidget* parent) : TMoneyEdit(limit, limit - 1, parent) {}

TMoneyEdit::TMoneyEdit(int limit, int cutTo, QWidget* parent)
    : QLineEdit(parent), m_limit(limit), m_cutTo(cutTo) {
    setValidator(new NoMinusValidator(this));
    connect(this, &QLineEdit::textChanged, this, &TMoneyEdit::cutToLimit);
}

void TMoneyEdit::cutToLimit(const QString& text) {
    // Example: with limit 8 and cutTo 7, a ninth character leaves the first seven. The setText
    // below raises textChanged again, which returns here at once because 7 <= 8.
    if (text.size() <= m_limit)
        return;
    setText(text.left(m_cutTo));
    setCursorPosition(m_cutTo);
}

double TMoneyEdit::value() const {
    return SafeStrToFloat(text());
}

void TMoneyEdit::reformat() {
    const QString text = FormatFixed(value(), 4, 5);
    // With m_keepWhole set, a formatted text longer than the limit leaves the typed text in place
    // so valueFits() reports false for the dialog. Otherwise setText runs and cutToLimit trims the
    // result.
    if (m_keepWhole && text.size() > m_limit)
        return;
    setText(text);
}

bool TMoneyEdit::valueFits() const {
    return FormatFixed(value(), 4, 5).size() <= m_limit;
}

void TMoneyEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Leaving the edit, not a box or menu taking the window's focus.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    reformat();
    emit exited();
}

void TMoneyEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    selectAll();
}
