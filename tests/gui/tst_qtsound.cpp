#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "gui/QtSound.h"

#include <QFile>
#include <QMetaProperty>
#include <QtTest>

// What can be checked without loudspeakers: which files are handed to Qt
// Multimedia, that it is loaded only for the first sound, and that a file it
// cannot decode ends in its error state. The test does not link Qt Multimedia
// itself, so it reads the effect through its properties.
namespace {

bool multimediaLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

QByteArray statusOf(const QObject* effect) {
    const QMetaObject* meta = effect->metaObject();
    const QMetaProperty status = meta->property(meta->indexOfProperty("status"));
    return status.enumerator().valueToKey(status.read(effect).toInt());
}

} // namespace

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
        QVERIFY(!multimediaLoaded());
    }

    void aFileThatIsNoSoundEndsInError() {
        TempHome home;
        QFile file(home.file("Uh oh.wav"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF this is no wave at all");
        file.close();
        QtSoundPlayer player;
        QVERIFY(!multimediaLoaded());
        player.playAsync(file.fileName());
        QVERIFY(multimediaLoaded());
        QVERIFY(player.current());
        QCOMPARE(player.current()->metaObject()->className(), "QSoundEffect");
        QTRY_COMPARE(statusOf(player.current()), QByteArray("Error"));
        QVERIFY(!player.current()->property("playing").toBool());
        // The next sound replaces it.
        player.playAsync(home.file("missing.wav"));
        QVERIFY(!player.current());
    }
};

WENDREL_TEST_MAIN(TestQtSound)
#include "tst_qtsound.moc"
