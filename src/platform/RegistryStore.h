#pragma once
// The registry database: a tree of keys and typed values kept in one SQLite
// file. Key and value names compare without regard to case and keep the case
// they were first written with. Paths are full paths from a root key, with
// backslashes: "HKEY_LOCAL_MACHINE\Software\Ostrafel\Wendrel\General".
// Leading, trailing and doubled backslashes are ignored.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

enum class RegType { Sz = 1, Binary = 3, Dword = 4 };

struct RegValue {
    QString name;
    RegType type = RegType::Sz;
    qint32 dword = 0;  // RegType::Dword
    QString text;      // RegType::Sz
    QByteArray binary; // RegType::Binary
};

// A write the store could not carry out (disk full, read-only file, ...).
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RegistryStore {
public:
    // Strings longer than this read as missing: the core's readers apply
    // it; the store itself hands every value over whole.
    static constexpr int MaxStringLength = 64 * 1024;

    struct OpenResult {
        std::unique_ptr<RegistryStore> store;
        // Set when the file at the path was damaged or no database: it has
        // been moved aside under this file name (no folder) and a new,
        // empty database started in its place.
        QString setAsideName;
    };

    enum class OpenMode {
        // The owner of the database: a missing file is created, a damaged
        // one set aside and a new one started.
        MayStartAnew,
        // A second program beside one that may hold the file: a missing or
        // damaged file throws RegistryError and is left as it is.
        ExistingOnly,
    };

    // Opens the database file. A file that fails its check is moved aside
    // as "<file>.damaged-<yyyymmdd-hhmmss>", never written over. Throws
    // RegistryError when no database can be opened.
    static OpenResult open(const QString& filePath, OpenMode mode = OpenMode::MayStartAnew);
    // An in-memory store, for tests and tools.
    static std::unique_ptr<RegistryStore> openInMemory();

    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    QString filePath() const { return m_path; }
    // Whether closing leaves the journal as it is rather than play it into
    // the file and remove it, as SQLite does when it finds no other
    // connection: for a second program while the first may still use it.
    void keepJournalOnClose(bool keep);
    // A number no other store of this process has had: a cache of what one
    // store holds knows a store opened later at the same address by it.
    quint64 identity() const { return m_identity; }

    // Reading never creates anything. A read the database cannot carry out
    // (an I/O error, locked past the busy timeout) throws RegistryError
    // rather than pass for a missing value.
    bool keyExists(const QString& path) const;
    std::optional<RegValue> readValue(const QString& path, const QString& name) const;
    // In creation order, stored case; an empty path lists the root keys.
    QStringList subKeys(const QString& path) const;
    QList<RegValue> values(const QString& path) const; // in creation order
    // The key at path and every key below it, depth first, each key before
    // its subkeys, siblings in creation order: visit gets each key's full
    // path (the names as stored) and its values, and ends the walk by
    // returning false. False when the key is missing or the walk was ended.
    // One snapshot; walks by id, so a deep tree needs no deep stack.
    bool
    visitTree(const QString& path,
              const std::function<bool(const QString& path, const QList<RegValue>& values)>& visit);
    // The named values of one key in one read, each in the place of its name
    // (nullopt when missing, all of them when the key is). Meant for a few
    // names: every value of the key is compared with each of them.
    QList<std::optional<RegValue>> readValues(const QString& path, const QStringList& names) const;

    // One value of a key right below another, as readChildValues hands it
    // over; the views hold during the call only, and the data is read only
    // when asked for.
    class ChildValue {
    public:
        qint64 keyId = 0;    // the same for every value of one key
        QByteArrayView key;  // the key's name, case-folded, UTF-8
        QByteArrayView name; // the value's name, case-folded, UTF-8
        // The type as stored: a RegType, or anything else in a damaged file.
        qint64 type() const;
        // The data when stored as an integer.
        std::optional<qint64> integer() const;
        // The data's UTF-8 bytes, as a string value's text is read (empty
        // for a value of another type).
        QByteArrayView text() const;

    private:
        friend class RegistryStore;
        sqlite3_stmt* m_row = nullptr;
    };
    // Every value of every key right below path, for reading thousands of
    // small keys at once. The keys are split into runs of ids; within a run
    // the values of one key come together, in the order of their folded
    // names. Many keys of a database file,
    // with no transaction open, are split into up to maxRuns runs read at
    // once on connections of their own: each is then called from as many
    // threads, with the run's number, and each run is a snapshot of its
    // own, so a caller that must not see another process's write in part
    // checks changesUnder around the read. Otherwise there is one run, read
    // here in one snapshot. Returns the number of runs, 0 when the key at
    // path is missing. Throws RegistryError when the values cannot be read
    // (some may have been handed over by then).
    int readChildValues(const QString& path, int maxRuns,
                        const std::function<void(int run, const ChildValue& value)>& each);

    // Each write is one transaction unless a Transaction is open. Writing
    // creates the key and its parents.
    void createKey(const QString& path);
    void writeDword(const QString& path, const QString& name, qint32 value);
    void writeString(const QString& path, const QString& name, const QString& value);
    void writeBinary(const QString& path, const QString& name, const QByteArray& value);
    void writeValue(const QString& path, const RegValue& value);
    // false when the value did not exist.
    bool deleteValue(const QString& path, const QString& name);
    // Renames one value; does nothing (false) when the old name is missing
    // or the new name already exists.
    bool renameValue(const QString& path, const QString& oldName, const QString& newName);
    // Deletes the key with everything below it; a missing key is no error.
    void deleteKey(const QString& path);
    // Moves the key with all its values and subkeys to the new path (merging
    // into an existing key there) and deletes the old key. A missing key is
    // no error; a move below itself throws RegistryError.
    void moveKey(const QString& oldPath, const QString& newPath);

    // Groups several writes into one transaction; nests. Rolls back when
    // destroyed without commit(). A Read transaction only pins one snapshot
    // for a long read (a report, an export) without holding the write lock;
    // a Write transaction takes the write lock at once, so its writes never
    // fail for another process having written meanwhile. After a refused
    // write the whole transaction is rolled back and further writes in it
    // throw.
    class Transaction {
    public:
        enum Kind { Write, Read };
        explicit Transaction(RegistryStore& store, Kind kind = Write);
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        RegistryStore& m_store;
        bool m_done = false;
        qint64 m_changes = 0; // the connection's row changes when it began
    };

    // A count that moves whenever a key whose full path starts with one of
    // the prefixes (without regard to case), or a key above one, may have
    // changed: by a write of this connection there, or by any other writer
    // (the file does not say where). A cache of such keys stays good while
    // the count stands still. Outside a transaction it first looks at the
    // file for other writers' changes (one small read).
    quint64 changesUnder(const QStringList& prefixes);

    // The low-level handle, for benchmarks that compare against plain SQLite.
    sqlite3* handle() const { return m_db; }

private:
    RegistryStore(sqlite3* db, QString path);
    struct ChildKeys; // the keys readChildValues reads the values of
    static int readChildRuns(const QString& file, const ChildKeys& children, int runs,
                             const std::function<void(int, const ChildValue&)>& each);
    struct Impl;
    sqlite3* m_db = nullptr;
    QString m_path;
    quint64 m_identity = 0;
    std::unique_ptr<Impl> d;
    friend class Transaction;
};

// Splits a path into its key names, dropping empty ones.
QStringList splitRegPath(const QString& path);

// Copies the key at fromPath with all its values and subkeys to toPath,
// merging into a key there (a value of the same name is overwritten) and
// leaving the source as it is. One transaction. A missing source is no
// error; a copy to a path below the source throws RegistryError.
void copyRegKey(RegistryStore& store, const QString& fromPath, const QString& toPath);
