// wendrel-regedit: exports a key of the registry database to a REGEDIT4 file
// and imports such files, below the product key only.
//
//   wendrel-regedit /E "<file>" "<key>"   export, no window
//   wendrel-regedit /s "<file>"           import without asking, no window
//   wendrel-regedit "<file>"              ask, import, tell the outcome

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

void printError(const QString& text) {
    QString line = text;
    line.replace(u'\r', u'\n');
    std::fprintf(stderr, "wendrel-regedit: %s\n", qPrintable(line));
}

int usage() {
    std::fprintf(stderr, "Usage: wendrel-regedit /E \"<file>\" \"<key>\"\n"
                         "       wendrel-regedit /s \"<file>\"\n"
                         "       wendrel-regedit \"<file>\"\n");
    return 2;
}

QString damagedText(const QString& setAsideName) {
    return QStringLiteral("The Wendrel database was damaged and has been set aside as %1. A new "
                          "database has been started.")
        .arg(setAsideName);
}

// A box when the program asks, a line on standard error otherwise.
void tell(bool withBoxes, const QString& text, MsgDlgType type) {
    if (withBoxes)
        MessageDlg(text, type, mbOK);
    else
        printError(text);
}

// The database, or nothing after telling why.
std::unique_ptr<RegistryStore> openStore(bool withBoxes) {
    try {
        RegistryStore::OpenResult opened = RegistryStore::open(DataFolder::databaseFile());
        if (!opened.setAsideName.isEmpty())
            tell(withBoxes, damagedText(opened.setAsideName), MsgDlgType::Warning);
        return std::move(opened.store);
    } catch (const RegistryError& e) {
        tell(withBoxes, QString::fromStdString(e.what()), MsgDlgType::Error);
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

} // namespace

int main(int argc, char* argv[]) {
    // Switches are "/x" in either case; anything else is a file or key name
    // (an absolute path also starts with "/", but is longer than a switch).
    Mode mode = Mode::Ask;
    QStringList names;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.size() == 2 && arg[0] == u'/') {
            const QChar c = arg[1].toLower();
            if (c == u'e')
                mode = Mode::Export;
            else if (c == u's')
                mode = Mode::Silent;
            else
                return usage();
        } else {
            names.append(arg);
        }
    }
    if (names.size() != (mode == Mode::Export ? 2 : 1))
        return usage();
    const QString file = names[0];

    if (mode != Mode::Ask) {
        // No window: runs without a display, hidden at the program's exit.
        QCoreApplication app(argc, argv);
        std::unique_ptr<RegistryStore> store = openStore(false);
        if (!store)
            return 1;
        const RegFile::Result result = mode == Mode::Export
                                           ? RegFile::exportKey(*store, names[1], file)
                                           : RegFile::importFile(*store, file);
        closeStore(std::move(store));
        if (!result.ok)
            printError(result.message);
        return result.ok ? 0 : 1;
    }

    QApplication app(argc, argv);
    QtMessageLayer messages;
    setMessageLayer(&messages);
    std::unique_ptr<RegistryStore> store = openStore(true);
    const bool imported = store && RegFile::importAsking(*store, file);
    closeStore(std::move(store));
    setMessageLayer(nullptr);
    return imported ? 0 : 1;
}
