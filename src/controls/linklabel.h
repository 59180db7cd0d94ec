#pragma once
// A label that looks like a link and opens it when clicked. The caption is
// the address without its scheme; the label's type gives the scheme. The
// controls know nothing of the platform layer, so the windows hand the label
// the function that opens an address (the desktop's handler by default).

#include <QColor>
#include <QLabel>

#include <functional>

enum TLabelType { hmHTTP, hmMAIL, hmFTP, hmCUSTOM };

class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(QWidget* parent = nullptr);
    TLinkLabel(const QString& caption, QWidget* parent = nullptr);

    using UrlOpener = std::function<void(const QString& address)>;
    // Every label opens its links through this; null restores the default
    // (QDesktopServices::openUrl).
    static void SetUrlOpener(UrlOpener opener);
    // Asks the opener to open Address; its answer is not examined.
    static void OpenURL(const QString& Address);

    TLabelType LabelType() const { return m_labelType; }
    void SetLabelType(TLabelType value);
    QColor LinkColStd() const { return m_linkColStd; }
    void SetLinkColStd(const QColor& value);
    QColor LinkColPre() const { return m_linkColPre; }
    void SetLinkColPre(const QColor& value);
    bool AllowDown() const { return m_allowDown; }
    void SetAllowDown(bool value);
    bool Effect98() const { return m_effect98; }
    void SetEffect98(bool value);

    // The font and its colour; the colour becomes the rest colour.
    QFont GetFont() const { return font(); }
    void SetFont(const QFont& value, const QColor& color);
    // The colour the text is drawn in now.
    QColor FontColor() const;

    // The address a click opens, in the form the desktop accepts
    // ("http://", "ftp://", "mailto:" and the whole caption); empty for
    // hmCUSTOM.
    QString Address() const;

signals:
    // A click, before the link is opened.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Click();
    void SetFontColor(const QColor& color);
    // Replaces the whole style: underline alone, or nothing.
    void SetUnderline(bool underline);

    TLabelType m_labelType = hmHTTP;
    QColor m_linkColStd = Qt::blue;
    QColor m_linkColPre = Qt::red;
    bool m_allowDown = false;
    bool m_effect98 = false;
    bool m_pressed = false;
};
