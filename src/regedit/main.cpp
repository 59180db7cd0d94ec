// wendrel-regedit: exports a key of the registry database to a REGEDIT4 file
// and imports such files, below the product key only.
//
//   wendrel-regedit /E "<file>" "<key>"   export, no window
//   wendrel-regedit /s "<file>"           import without asking, no window
//   wendrel-regedit "<file>"              ask, import, tell the outcome
//   wendrel-regedit /w "<file>"           the same, once Wendrel has ended
//
// Wendrel keeps its counts and settings in memory and writes them back, so
// nothing is imported into the database of a running Wendrel: an import
// takes Wendrel's own lock, and is refused while Wendrel holds it. "/w" is
// the restore that Wendrel starts just before it ends: it waits instead.
// The export only reads, and never sets the database aside.

#include "gui/QtMessageLayer.h"
#include "platform/DataFolder.h"
#include "platform/InstanceLock.h"
#include "platform/MessageLayer.h"
#include "platform/RegFile.h"
#include "platform/RegistryStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

enum class Mode { Ask, Silent, Export };

// How long the restore waits for the Wendrel that started it to end: the
// user may leave its last box open a while.
constexpr int RestoreWaitMs = 10 * 60 * 1000;

void printError(const QString& text) {
    QString line = text;
    line.replace(u'\r', u'\n');
    std::fprintf(stderr, "wendrel-regedit: %s\n", qPrintable(line));
}

int usage() {
    std::fprintf(stderr, "Usage: wendrel-regedit /E \"<file>\" \"<key>\"\n"
                         "       wendrel-regedit /s \"<file>\"\n"
                         "       wendrel-regedit [/w] \"<file>\"\n");
    return 2;
}

QString damagedText(const QString& setAsideName) {
    return QStringLiteral("The Wendrel database was damaged and has been set aside as %1. A new "
                          "database has been started.")
        .arg(setAsideName);
}

QString runningText() {
    return QStringLiteral("Wendrel is running. Close Wendrel before importing into its database "
                          "%1.")
        .arg(DataFolder::databaseFile());
}

// A box when the program asks, a line on standard error otherwise.
void tell(bool withBoxes, const QString& text, MsgDlgType type) {
    if (withBoxes)
        MessageDlg(text, type, mbOK);
    else
        printError(text);
}

// The database, or nothing after telling why. Only an import, which holds
// the lock, may set a damaged file aside and start anew.
std::unique_ptr<RegistryStore> openStore(bool withBoxes, RegistryStore::OpenMode mode) {
    try {
        RegistryStore::OpenResult opened = RegistryStore::open(DataFolder::databaseFile(), mode);
        if (!opened.setAsideName.isEmpty())
            tell(withBoxes, damagedText(opened.setAsideName), MsgDlgType::Warning);
        return std::move(opened.store);
    } catch (const RegistryError& e) {
        QString text = QString::fromStdString(e.what());
        if (mode == RegistryStore::OpenMode::ExistingOnly && InstanceLock::heldElsewhere())
            text = QStringLiteral("Wendrel is running. ") + text;
        tell(withBoxes, text, MsgDlgType::Error);
        return nullptr;
    }
}

// The program may be running (an export at its exit, a backup made by hand):
// its journal is then left alone, never played into the file and removed
// under it. Should the program have lost its locks on the file, SQLite would
// find no other user and delete the journal the program still writes to.
void closeStore(std::unique_ptr<RegistryStore> store) {
    if (store)
        store->keepJournalOnClose(InstanceLock::heldElsewhere());
}

// Takes Wendrel's lock for an import; false after telling why not.
bool lockForImport(InstanceLock& lock, bool withBoxes, bool waitForWendrel) {
    const InstanceLock::State state =
        waitForWendrel ? lock.acquireWithin(RestoreWaitMs) : lock.acquire();
    if (state == InstanceLock::State::Acquired)
        return true;
    tell(withBoxes, state == InstanceLock::State::HeldByOther ? runningText() : lock.failure(),
         MsgDlgType::Error);
    return false;
}

int exportKey(const QString& file, const QString& key) {
    std::unique_ptr<RegistryStore> store = openStore(false, RegistryStore::OpenMode::ExistingOnly);
    if (!store)
        return 1;
    const RegFile::Result result = RegFile::exportKey(*store, key, file);
    closeStore(std::move(store));
    if (!result.ok)
        printError(result.message);
    return result.ok ? 0 : 1;
}

int importSilently(const QString& file) {
    InstanceLock lock(InstanceLock::Holder::Tool);
    if (!lockForImport(lock, false, false))
        return 1;
    std::unique_ptr<RegistryStore> store = openStore(false, RegistryStore::OpenMode::MayStartAnew);
    if (!store)
        return 1;
    const RegFile::Result result = RegFile::importFile(*store, file);
    closeStore(std::move(store));
    if (!result.ok)
        printError(result.message);
    return result.ok ? 0 : 1;
}

int importAsking(const QString& file, bool waitForWendrel) {
    // Refused before the question, not after it; the restore asks first
    // and waits for Wendrel to end once the user said yes.
    if (!waitForWendrel) {
        InstanceLock probe(InstanceLock::Holder::Tool);
        if (!lockForImport(probe, true, false))
            return 1;
    }
    if (!RegFile::askToImport(file))
        return 1;
    RegFile::Result result;
    {
        InstanceLock lock(InstanceLock::Holder::Tool);
        if (!lockForImport(lock, true, waitForWendrel))
            return 1;
        std::unique_ptr<RegistryStore> store =
            openStore(true, RegistryStore::OpenMode::MayStartAnew);
        if (!store)
            return 1;
        result = RegFile::importFile(*store, file);
        closeStore(std::move(store));
    } // a Wendrel started meanwhile need not wait for the box below
    RegFile::tellImported(file, result);
    return result.ok ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    // Switches are "/x" in either case; anything else is a file or key name
    // (an absolute path also starts with "/", but is longer than a switch).
    Mode mode = Mode::Ask;
    bool waitForWendrel = false;
    QStringList names;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.size() == 2 && arg[0] == u'/') {
            const QChar c = arg[1].toLower();
            if (c == u'e')
                mode = Mode::Export;
            else if (c == u's')
                mode = Mode::Silent;
            else if (c == u'w')
                waitForWendrel = true;
            else
                return usage();
        } else {
            names.append(arg);
        }
    }
    if (names.size() != (mode == Mode::Export ? 2 : 1) || (waitForWendrel && mode != Mode::Ask))
        return usage();
    DataFolder::settleInEnvironment();

    if (mode != Mode::Ask) {
        // No window: runs without a display, hidden at the program's exit.
        QCoreApplication app(argc, argv);
        return mode == Mode::Export ? exportKey(names[0], names[1]) : importSilently(names[0]);
    }

    QApplication app(argc, argv);
    QtMessageLayer messages;
    setMessageLayer(&messages);
    const int code = importAsking(names[0], waitForWendrel);
    setMessageLayer(nullptr);
    return code;
}
