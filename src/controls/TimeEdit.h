#pragma once
// A two-character edit for the hours or minutes of a time of day. A click
// selects the text, a third character is cut off, and leaving the edit or
// pressing Enter makes it whole: no number counts as 0, the value is clamped
// to 0..max and written back with two digits.

#include <QLineEdit>

class TTimeEdit : public QLineEdit {
    Q_OBJECT
public:
    // max is 23 for hours, 59 for minutes.
    explicit TTimeEdit(int max, QWidget* parent = nullptr);

    int maximum() const { return m_max; }
    // The normalised value of the text as it stands (0..max).
    int value() const;
    void setValue(int value);
    // Writes the text back normalised, without signalling.
    void normalise();

signals:
    // The edit was left, or Enter pressed, and the text normalised.
    void exited();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_max;
};
