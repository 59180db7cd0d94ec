#pragma once
// An edit for an amount of money. A click selects the whole text; a text
// longer than the limit is cut while typing (to limit - 1 characters unless
// told otherwise), caret after what is kept; a minus sign can't be typed,
// since no charge or limit is negative; leaving the edit reformats the value
// with "%5.4f", text that is no number becoming 0.

#include <QLineEdit>

class TMoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int DefaultLimit = 8;

    explicit TMoneyEdit(QWidget* parent = nullptr);
    // A text longer than limit is cut to its first limit - 1 characters.
    explicit TMoneyEdit(int limit, QWidget* parent = nullptr);
    // A text longer than limit is cut to its first cutTo characters (the
    // alarm limits keep five of five).
    TMoneyEdit(int limit, int cutTo, QWidget* parent = nullptr);

    int limit() const { return m_limit; }
    // The text as a number; 0 when it is none.
    double value() const;
    // Writes the text back as "%5.4f" (and cut like typing), without
    // signalling.
    void reformat();
    // Whether the value's "%5.4f" text fits within the limit.
    bool valueFits() const;
    // Set: a value whose text would not fit is left as typed by reformat(),
    // for the dialog to refuse, instead of being cut to another number.
    void setKeepsValuesWhole(bool keep) { m_keepWhole = keep; }

signals:
    // The edit was left and its text reformatted.
    void exited();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void cutToLimit(const QString& text);

    int m_limit;
    int m_cutTo;
    bool m_keepWhole = false;
};
