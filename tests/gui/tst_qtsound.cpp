#include "TestSupport.h"
#include "gui/QtSound.h"

#include <QFile>
#include <QSoundEffect>
#include <QtTest>

// What can be checked without loudspeakers: which files are handed to Qt
// Multimedia, and that a file it cannot decode ends in its error state.
class TestQtSound : public QObject {
    Q_OBJECT

private slots:
    void aMissingFilePlaysNothing() {
        TempHome home;
        QtSoundPlayer player;
        player.playAsync(home.file("Ringin.wav"));
        QVERIFY(!player.current());
        player.playAsync(QString());
        QVERIFY(!player.current());
        player.playAsync(home.path()); // a folder
        QVERIFY(!player.current());
    }

    void aFileThatIsNoSoundEndsInError() {
        TempHome home;
        QFile file(home.file("Uh oh.wav"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF this is no wave at all");
        file.close();
        QtSoundPlayer player;
        player.playAsync(file.fileName());
        QVERIFY(player.current());
        QTRY_COMPARE(player.current()->status(), QSoundEffect::Error);
        QVERIFY(!player.current()->isPlaying());
        // The next sound replaces it.
        player.playAsync(home.file("missing.wav"));
        QVERIFY(!player.current());
    }
};

QTEST_MAIN(TestQtSound)
#include "tst_qtsound.moc"
