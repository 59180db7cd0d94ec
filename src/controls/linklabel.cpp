/*
 * A label drawn as a link, with its colour set through the palette's WindowText and its underline
 * through its font. A left press takes the press colour and may nudge the label down one pixel. A
 * release over the label then emits clicked and, for any type but hmCUSTOM, passes Address to a
 * static opener that all labels share. With Effect98 set, the press colour and underline show only
 * while the mouse hovers.
 */
#include "linklabel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace {
TLinkLabel::UrlOpener& opener() {
    // Empty until SetUrlOpener sets it, and OpenURL falls back to QDesktopServices while it is
    // empty.
    static TLinkLabel::UrlOpener current;
    return current;
}
} // namespace

TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    SetFontColor(m_linkColStd);
    SetUnderline(true);
}

TLinkLabel::TLinkLabel(const QString& caption, QWidget* parent) : TLinkLabel(parent) {
    setText(caption);
}

void TLinkLabel::SetUrlOpener(UrlOpener newOpener) {
    opener() = std::move(newOpener);
}

void TLinkLabel::OpenURL(const QString& Address) {
    if (opener())
        opener()(Address);
    else
        QDesktopServices::openUrl(QUrl(Address));
}

void TLinkLabel::SetLabelType(TLabelType value) {
    if (value == m_labelType)
        return;
    m_labelType = value;
    // Underlined only for a real link type outside hover mode; SetEffect98 applies the same rule.
    SetUnderline(m_labelType != hmCUSTOM && !m_effect98);
    update();
}

void TLinkLabel::SetLinkColStd(const QColor& value) {
    if (value == m_linkColStd)
        return;
    m_linkColStd = value;
    SetFontColor(value);
    update();
}

void TLinkLabel::SetLinkColPre(const QColor& value) {
    if (value == m_linkColPre)
        return;
    m_linkColPre = value;
    update();
}

void TLinkLabel::SetAllowDown(bool value) {
    if (value == m_allowDown)
        return;
    m_allowDown = value;
    update();
}

void TLinkLabel::SetEffect98(bool value) {
    if (value == m_effect98)
        return;
    m_effect98 = value;
    SetUnderline(!m_effect98 && m_labelType != hmCUSTOM);
    update();
}

void TLinkLabel::SetFont(const QFont& value, const QColor& color) {
    // The given font replaces any underline set before, and bold or italic survive until
    // SetUnderline next runs.
    setFont(value);
    SetFontColor(color);
    m_linkColStd = color;
}

QColor TLinkLabel::FontColor() const {
    return palette().color(QPalette::WindowText);
}

QString TLinkLabel::Address() const {
    // The desktop's handlers take the slash form of a web or FTP address;
    // the caption is passed whole, however long.
    switch (m_labelType) {
    case hmHTTP:
        return QStringLiteral("http://") + text();
    case hmFTP:
        return QStringLiteral("ftp://") + text();
    case hmMAIL:
        return QStringLiteral("mailto:") + text();
    case hmCUSTOM:
        break;
    }
    return QString();
}

void TLinkLabel::Click() {
    emit clicked();
    if (m_labelType == hmCUSTOM)
        return;
    OpenURL(Address());
}

void TLinkLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Marks a press that began here, so a release that follows a press elsewhere does not click.
    m_pressed = true;
    if (m_allowDown)
        move(pos() + QPoint(0, 1));
    SetFontColor(m_linkColPre);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A click is a left press and release over the label; it comes before
    // the release's own handling, as the class library orders them.
    const bool left = event->button() == Qt::LeftButton;
    const bool wasPressed = left && m_pressed;
    if (left)
        m_pressed = false;
    // A release outside the label's rect cancels the click but still restores the colour and
    // position.
    if (wasPressed && rect().contains(event->position().toPoint()))
        Click();
    // In hover mode the press colour stays while the mouse is over the label, and leaveEvent
    // restores it.
    if (!m_effect98)
        SetFontColor(m_linkColStd);
    // The one-pixel nudge is undone only after a press this label recorded.
    if (wasPressed && m_allowDown)
        move(pos() - QPoint(0, 1));
}

void TLinkLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    if (!m_effect98)
        return;
    SetFontColor(m_linkColPre);
    if (m_labelType != hmCUSTOM)
        SetUnderline(true);
    update();
}

void TLinkLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    if (!m_effect98)
        return;
    SetFontColor(m_linkColStd);
    if (m_labelType != hmCUSTOM)
        SetUnderline(false);
    update();
}

void TLinkLabel::SetFontColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void TLinkLabel::SetUnderline(bool underline) {
    QFont f = font();
    // Bold, italic and strike-out are cleared each time, so only the underline varies.
    f.setBold(false);
    f.setItalic(false);
    f.setStrikeOut(false);
    f.setUnderline(underline);
    setFont(f);
}
