/*
 * Drives a TLinkLabel with hand-built enter, leave and mouse events and checks two things: which
 * address a click hands to the opener, and which colour and underline the label shows. init swaps
 * the opener for a lambda that records addresses into opened, so no test starts a browser or mail
 * client, and each test reads that list afterwards. cleanupTestCase puts a null opener back once
 * every test has run. The expected colours are blue at rest, and red while the left button is
 * pressed or, with Effect98, while the mouse is over the label.
 */
#include "ProgramWarnings.h"
#include "controls/linklabel.h"

#include <QSignalSpy>
#include <QtTest>

// The link label: what a click opens, and its colours while pressed and
// hovered.
class TestLinkLabel : public QObject {
    Q_OBJECT
private:
    // Addresses the installed opener was asked to open, in call order; init empties it before each
    // test.
    QStringList opened;

    // Sends the enter event straight to the widget, because the label is never shown and no real
    // cursor crosses it; all three positions are (1, 1), inside the label.
    static void enter(QWidget* w) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &event);
    }
    // A plain Leave event is enough, as it carries no position.
    static void leave(QWidget* w) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(w, &event);
    }
    static bool underlined(const TLinkLabel& label) { return label.font().underline(); }

private slots:
    void init() {
        opened.clear();
        // The lambda captures this, so it must not outlive the test object; cleanupTestCase clears
        // it.
        TLinkLabel::SetUrlOpener([this](const QString& address) { opened << address; });
    }
    void cleanupTestCase() { TLinkLabel::SetUrlOpener(nullptr); }

    void aClickOpensTheAddressWithItsScheme_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("web") << int(hmHTTP) << "www.example.org/presets"
                             << QStringList{"http://www.example.org/presets"};
        QTest::newRow("ftp") << int(hmFTP) << "ftp.example.org/pub"
                             << QStringList{"ftp://ftp.example.org/pub"};
        QTest::newRow("mail") << int(hmMAIL) << "support@example.org"
                              << QStringList{"mailto:support@example.org"};
        // Longer than the 79 characters a fixed buffer would keep.
        const QString longPath = "www.example.org/" + QString(120, 'a');
        QTest::newRow("long address passed whole")
            << int(hmHTTP) << longPath << QStringList{"http://" + longPath};
        // A custom label leaves the click to the program, and the opener gets nothing.
        QTest::newRow("custom opens nothing") << int(hmCUSTOM) << "anything" << QStringList{};
    }
    void aClickOpensTheAddressWithItsScheme() {
        QFETCH(int, type);
        QFETCH(QString, caption);
        QFETCH(QStringList, expected);
        TLinkLabel label(caption);
        label.SetLabelType(TLabelType(type));
        label.resize(200, 20);
        QStringList order;
        // The slot takes a snapshot of opened at the moment clicked is emitted, so an empty
        // snapshot shows the signal ran before the opener.
        connect(&label, &TLinkLabel::clicked, [&] { order << "OnClick:" + opened.join(','); });
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(opened, expected);
        // OnClick fires first, before anything is opened.
        QCOMPARE(order, QStringList{"OnClick:"});
    }

    // The press is inside at x 5 and the release at x 150, past the 100-pixel width, so no address
    // is opened and the label goes back to its rest colour.
    void aReleaseOutsideTheLabelOpensNothing() {
        TLinkLabel label("www.example.org");
        label.resize(100, 20);
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(150, 5));
        QVERIFY(opened.isEmpty());
        QCOMPARE(label.FontColor(), QColor(Qt::blue));
    }

    void aCustomLabelIsNeverUnderlined() {
        TLinkLabel label("x");
        // A new label of the default type starts underlined.
        QVERIFY(underlined(label));
        label.SetLabelType(hmCUSTOM);
        QVERIFY(!underlined(label));
        // Turning Effect98 on and off again must not bring the underline back on a custom label.
        label.SetEffect98(true);
        label.SetEffect98(false);
        QVERIFY(!underlined(label));
        label.SetEffect98(true);
        enter(&label);
        QVERIFY(!underlined(label));
        // The hover colour still applies to a custom label; only the underline is held back.
        QCOMPARE(label.FontColor(), QColor(Qt::red));
    }

    // Without Effect98, hovering changes nothing; only the left press turns the text red, and the
    // release turns it blue again.
    void withoutEffect98PressingColoursAndHoverDoesNot() {
        TLinkLabel label("www.example.org");
        label.resize(100, 20);
        enter(&label);
        QCOMPARE(label.FontColor(), QColor(Qt::blue));
        QVERIFY(underlined(label));
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(label.FontColor(), QColor(Qt::red));
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(label.FontColor(), QColor(Qt::blue));
        leave(&label);
        QCOMPARE(label.FontColor(), QColor(Qt::blue));
        QVERIFY(underlined(label));
    }

    void withEffect98TheLinkLightsUpWhileHovered() {
        TLinkLabel label("www.example.org");
        label.resize(100, 20);
        // Bold is set before Effect98 to show that switching to the style without underline drops
        // other font attributes too.
        QFont bold = label.font();
        bold.setBold(true);
        label.setFont(bold);
        label.SetEffect98(true);
        QVERIFY(!underlined(label));
        QVERIFY(!label.font().bold()); // switching the underline replaces the whole style
        QCOMPARE(label.FontColor(), QColor(Qt::blue));
        enter(&label);
        QCOMPARE(label.FontColor(), QColor(Qt::red));
        QVERIFY(underlined(label));
        // A click while hovered leaves the hover colour, because the cursor is still over the
        // label.
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(label.FontColor(), QColor(Qt::red));
        leave(&label);
        QCOMPARE(label.FontColor(), QColor(Qt::blue));
        QVERIFY(!underlined(label));
    }

    // The label needs a parent so that pos() is measured against it; with AllowDown, the left
    // press moves it from (10, 10) to (10, 11) until the release.
    void allowDownMovesTheLabelOnlyForTheLeftButton() {
        QWidget parent;
        TLinkLabel label("www.example.org", &parent);
        label.setGeometry(10, 10, 100, 20);
        label.SetAllowDown(true);
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(label.pos(), QPoint(10, 11));
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(label.pos(), QPoint(10, 10));
        QTest::mousePress(&label, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(label.pos(), QPoint(10, 10));
        QCOMPARE(label.FontColor(), QColor(Qt::blue)); // only the left button colours
        QTest::mouseRelease(&label, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(label.pos(), QPoint(10, 10));
        QCOMPARE(opened.size(), 1); // the left click's; a right click opens nothing
    }

    // SetFont makes its colour the rest colour, so after a click the label goes back to green, not
    // blue; SetLinkColStd then changes the shown colour at once.
    void aFontsColourBecomesTheRestColour() {
        TLinkLabel label("www.example.org");
        label.resize(100, 20);
        QFont f = label.font();
        f.setPixelSize(11);
        label.SetFont(f, Qt::green);
        QCOMPARE(label.LinkColStd(), QColor(Qt::green));
        QCOMPARE(label.GetFont().pixelSize(), 11);
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(label.FontColor(), QColor(Qt::green));
        label.SetLinkColStd(Qt::darkBlue);
        QCOMPARE(label.FontColor(), QColor(Qt::darkBlue));
    }
};

WENDREL_TEST_MAIN(TestLinkLabel)
#include "tst_linklabel.moc"
