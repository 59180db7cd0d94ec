/*
 * Provides test fixtures: temporary paths, a home directory the environment points at, a registry
 * store on disk installed as RegistryObject, seeded session records, SQLite-level refusal of
 * writes, a settable clock and a recording message layer. Each fixture installs itself into its
 * global on construction and removes itself on destruction, so they nest by scope.
 */
#include "TestSupport.h"

#include "core/Registry.h"
#include "platform/Locale.h"

#include <QDir>

#include <sqlite3.h>

QString testTempTemplate(const QString& what) {
    const QString base = qEnvironmentVariable("WENDREL_TEST_TMP");
    // Example: with WENDREL_TEST_TMP unset and what "home", the template is
    // <temp>/wendrel-test-home-XXXXXX; with it set to /x it is /x/home-XXXXXX, /x being created
    // first.
    if (base.isEmpty())
        return QDir::tempPath() + "/wendrel-test-" + what + "-XXXXXX";
    QDir().mkpath(base);
    return base + '/' + what + "-XXXXXX";
}

// All four variables name the same directory, so config, data and runtime paths all resolve inside
// it.
TempHome::TempHome() : m_dir(testTempTemplate(QStringLiteral("home"))) {
    for (const char* name : {"WENDREL_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        qputenv(name, m_dir.path().toUtf8());
}

TempHome::~TempHome() = default;

TempStore::TempStore() : m_store(RegistryStore::open(m_home.file("wendrel.db")).store) {
    RegistryObject = m_store.get();
}

TempStore::~TempStore() {
    RegistryObject = nullptr;
}

void writeEarlierSessions(int user, const QDate& date, int count) {
    // Example: count 2 makes ten writes, each field "1" except sfCost "0", then records 2 sessions
    // for that day.
    for (int k = 1; k <= count; ++k)
        for (int field : {sfStartTime, sfEndTime, sfEndDate, sfTimeOnline, sfCost})
            WriteToDataFile(user, DateToStr(date), k, field == sfCost ? "0" : "1", field);
    WriteRegInteger("NumberOfSessions", SessionDayKey(user, DateToStr(date)), count);
}

namespace {
void execute(RegistryStore& store, const QByteArray& sql) {
    char* error = nullptr;
    if (sqlite3_exec(store.handle(), sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        qWarning("RefusedWrites: %s", error);
        // sqlite3_exec allocates the message, which must be released with sqlite3_free.
        sqlite3_free(error);
    }
}

QByteArray sqlText(const QString& name) {
    // Example: "O'Neil" becomes 'o''neil': case-folded to compare with name_fold, quotes doubled,
    // then quoted.
    return '\'' + name.toCaseFolded().replace('\'', "''").toUtf8() + '\'';
}
} // namespace

// The store's tables are its own business; this is the one place outside it
// that knows them. A key is found as the store finds it, name by name from
// the root (whose keys have parent 0), when the write is made.
RefusedWrites::RefusedWrites(RegistryStore& store, const QString& valueName, const QString& subKey)
    : m_store(store), m_some(!valueName.isEmpty() || !subKey.isEmpty()),
      m_logged("wendrel.store", QRegularExpression("^A write was refused"), false) {
    if (!m_some) {
        // With neither name given, every write on this connection is refused.
        execute(store, "PRAGMA query_only=1");
        return;
    }
    QByteArrayList conditions;
    if (!valueName.isEmpty())
        conditions << "NEW.name_fold = " + sqlText(valueName);
    if (!subKey.isEmpty()) {
        QByteArray id = "0";
        // Each part nests one more subquery: a path of A then B yields (SELECT id ... parent =
        // (SELECT id ... parent = 0 AND name_fold = 'a') AND name_fold = 'b').
        for (const QString& name : ProductPath(subKey).split('\\', Qt::SkipEmptyParts))
            id = "(SELECT id FROM main.keys WHERE parent = " + id +
                 " AND name_fold = " + sqlText(name) + ')';
        conditions << "NEW.key_id = " + id;
    }
    // The conditions are joined with AND, so with both names only that value under that key is
    // refused; the temp triggers live on this connection only, and RAISE aborts the statement with
    // SQLite's disk-full text.
    for (const char* event : {"INSERT", "UPDATE"})
        execute(store, QByteArray("CREATE TEMP TRIGGER refuse_") + event + " BEFORE " + event +
                           " ON main.vals WHEN " + conditions.join(" AND ") +
                           " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
}

RefusedWrites::~RefusedWrites() {
    if (!m_some) {
        execute(m_store, "PRAGMA query_only=0");
        return;
    }
    for (const char* event : {"INSERT", "UPDATE"})
        execute(m_store, QByteArray("DROP TRIGGER IF EXISTS temp.refuse_") + event);
}

FakeClock::FakeClock(const QDateTime& start, const QTimeZone& zone)
    : m_now(start.toMSecsSinceEpoch()), m_zone(zone) {
    setClock(this);
}

FakeClock::~FakeClock() {
    setClock(nullptr);
}

bool FakeClock::setUtcMs(qint64 ms) {
    // Every attempt is recorded, refused ones included.
    setCalls.append(ms);
    if (!allowSet)
        return false;
    m_now = ms;
    return true;
}

void FakeClock::setLocal(const QDate& date, const QTime& time) {
    m_now = QDateTime(date, time, m_zone).toMSecsSinceEpoch();
}

RecordingMessages::RecordingMessages() {
    setMessageLayer(this);
    boxDoubleInstalled(true);
}

RecordingMessages::~RecordingMessages() {
    boxDoubleInstalled(false);
    setMessageLayer(nullptr);
}

int RecordingMessages::messageDlg(const QString& text, MsgDlgType type, int buttons,
                                  int helpContext) {
    Box box{text, type, buttons, helpContext};
    boxes.append(box);
    // Lets a pending wendrel.windows trace with this text count as expected.
    if (type == MsgDlgType::Error)
        errorBoxRecorded(text);
    if (whileOpen)
        whileOpen(box);
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Without a queued answer, the lowest set button bit up to mbIgnore is returned: buttons 6
    // gives 2.
    for (int b = 1; b <= mbIgnore; b <<= 1)
        if (buttons & b)
            return b;
    return mbOK;
}

QString RecordingMessages::openFileName(const QString& caption, const QString& folder,
                                        const QString& filter) {
    fileDialogCaptions.append(caption);
    fileDialogFolders.append(folder);
    fileDialogFilters.append(filter);
    // An empty queue gives an empty name.
    if (fileNames.empty())
        return {};
    QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}

QString RecordingMessages::saveFileName(const QString& caption, const QString& folder,
                                        const QString& filter) {
    return openFileName(caption, folder, filter);
}

bool RecordingMessages::chooseColour(int& colour) {
    colourDialogStarts.append(colour);
    if (colours.empty())
        return false;
    const int answer = colours.front();
    colours.pop_front();
    // A negative queued answer, like an empty queue, returns false and leaves colour unchanged.
    if (answer < 0)
        return false;
    colour = answer;
    return true;
}

QStringList RecordingMessages::texts() const {
    QStringList list;
    for (const Box& box : boxes)
        list.append(box.text);
    return list;
}
