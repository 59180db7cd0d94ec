#pragma once
// Shared test helpers: a temporary data folder with its environment, a real
// store in one, the clock double, the message layer's double and the sound
// player's.

#include "ProgramWarnings.h"
#include "platform/Clock.h"
#include "platform/MessageLayer.h"
#include "platform/RegistryStore.h"
#include "platform/Sound.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>

// A QTemporaryDir template for a folder named after What, below
// $WENDREL_TEST_TMP when ctest sets it.
QString testTempTemplate(const QString& what);

// A fresh folder for one test, set as WENDREL_HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_RUNTIME_DIR, so nothing real is touched. Lives below
// $WENDREL_TEST_TMP when ctest sets it.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + '/' + name; }

private:
    QTemporaryDir m_dir;
};

// A TempHome with a real store opened in it as wendrel.db, installed as
// RegistryObject while it lives.
class TempStore {
public:
    TempStore();
    ~TempStore();
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

    const TempHome& home() const { return m_home; }
    RegistryStore& store() const { return *m_store; }

private:
    TempHome m_home; // declared first: made before the store and removed after it
    std::unique_ptr<RegistryStore> m_store;
};

// Count earlier sessions of User on Date, each with a whole record (its five
// values), and sets the day's "NumberOfSessions" to Count.
void writeEarlierSessions(int user, const QDate& date, int count);

// Makes a store refuse writes while it lives, as a full disk or a read-only
// file would, and expects the warning each refused write leaves. Reads go
// on. With neither a value name nor a key every write is
// refused; with either, only the writes of values of that name, or in that
// key (below the product key, whether it exists yet or not), or both: a
// write refused half-way through a transaction, after the ones before it
// went through.
class RefusedWrites {
public:
    explicit RefusedWrites(RegistryStore& store, const QString& valueName = QString(),
                           const QString& subKey = QString());
    ~RefusedWrites();
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;

private:
    RegistryStore& m_store;
    bool m_some; // only some writes: by triggers, not the read-only switch
    // The warning each refused write leaves is what it plants.
    ExpectedWarning m_logged;
};

// A clock that stands still until told to move. Local time is taken in the
// given zone (UTC unless set), never the machine's.
class FakeClock final : public Clock {
public:
    explicit FakeClock(const QDateTime& start = QDateTime(QDate(2026, 3, 15), QTime(12, 0),
                                                          QTimeZone::utc()),
                       const QTimeZone& zone = QTimeZone::utc());
    ~FakeClock() override;
    qint64 nowUtcMs() const override { return m_now; }
    QTimeZone zone() const override { return m_zone; }
    bool setUtcMs(qint64 ms) override;

    void set(const QDateTime& when) { m_now = when.toMSecsSinceEpoch(); }
    void setLocal(const QDate& date, const QTime& time);
    void advanceMs(qint64 ms) { m_now += ms; }
    void advanceSecs(qint64 s) { m_now += s * 1000; }

    bool allowSet = true;   // what setUtcMs answers
    QList<qint64> setCalls; // every setUtcMs asked for

private:
    qint64 m_now;
    QTimeZone m_zone;
};

// Records every box and answers as the test scripts. Installed as the
// message layer while it lives.
class RecordingMessages final : public MessageLayer {
public:
    struct Box {
        QString text;
        MsgDlgType type;
        int buttons;
        int helpContext;
    };
    RecordingMessages();
    ~RecordingMessages() override;

    int messageDlg(const QString& text, MsgDlgType type, int buttons, int helpContext) override;
    QString openFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    bool chooseColour(int& colour) override;
    void beep() override { ++beeps; }

    // Answers for the next boxes, in order; when none is queued a box gets
    // its first button.
    std::deque<int> answers;
    // Names the file dialogs return, in order (empty: cancelled).
    std::deque<QString> fileNames;
    // Colours the colour dialog returns, in order (-1, or none queued:
    // cancelled).
    std::deque<int> colours;
    // Runs while a box is open (before it is answered), like the nested
    // event loop of a real box.
    std::function<void(const Box&)> whileOpen;

    QList<Box> boxes;
    QStringList fileDialogCaptions;
    QStringList fileDialogFolders; // the folder or proposed file name given
    QStringList fileDialogFilters;
    QList<int> colourDialogStarts; // the colour each colour dialog opened on
    int beeps = 0;

    QStringList texts() const;
};

// Plays nothing; records each sound asked for. Installed while it lives.
class RecordingSound final : public SoundPlayer {
public:
    RecordingSound() { setSoundPlayer(this); }
    ~RecordingSound() override { setSoundPlayer(nullptr); }
    void playAsync(const QString& fileName) override { played << fileName; }
    QStringList played;
};
