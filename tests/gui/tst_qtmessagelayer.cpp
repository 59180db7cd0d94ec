// The message layer's boxes as the desktop shows them.
#include "ProgramWarnings.h"
#include "WhenModal.h"
#include "gui/QtMessageLayer.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// Registers MsgDlgType with Qt's metatype system so QTest can use it as a data column and QFETCH
// can read it.
Q_DECLARE_METATYPE(MsgDlgType)

class TestQtMessageLayer : public QObject {
    Q_OBJECT

private slots:
    // A plain box has no icon and the program's title; the typed boxes keep
    // theirs. Line breaks are shown as new lines.
    void eachTypeHasItsIconAndTitle_data() {
        QTest::addColumn<MsgDlgType>("type");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        // A plain box takes its title from the application name set in the test; typed boxes carry
        // a fixed title of their own.
        QTest::newRow("plain") << MsgDlgType::Plain << int(QMessageBox::NoIcon) << "Wendrel";
        QTest::newRow("information")
            << MsgDlgType::Information << int(QMessageBox::Information) << "Information";
        QTest::newRow("confirmation")
            << MsgDlgType::Confirmation << int(QMessageBox::Question) << "Confirm";
    }
    void eachTypeHasItsIconAndTitle() {
        QFETCH(MsgDlgType, type);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QApplication::setApplicationName("Wendrel");
        QtMessageLayer layer;
        // Starts as Critical, which no row expects, so a box that never showed makes the icon
        // comparison fail.
        QMessageBox::Icon shownIcon = QMessageBox::Critical;
        QString shownTitle, shownText;
        WhenModal modal([&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            QVERIFY(box);
            shownIcon = box->icon();
            shownTitle = box->windowTitle();
            shownText = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // The "\r" in the text must appear as "\n" in the box, and clicking Ok must return mbOK as
        // an int.
        QCOMPARE(layer.messageDlg("One.\rTwo.", type, mbOK, 0), int(mbOK));
        QCOMPARE(int(shownIcon), icon);
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownText, "One.\nTwo.");
    }
};

WENDREL_TEST_MAIN(TestQtMessageLayer)
#include "tst_qtmessagelayer.moc"
