#include "RegistryStore.h"

#include "Logging.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVarLengthArray>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Keys form a tree through `parent` (0 for the root keys). Names keep the
// case they were first written with; lookups go through the case-folded
// name. Keys list in id order, which is creation order: SQLite gives a new
// row a larger id than every row that exists. Values are found by their key
// and folded name in one index seek (no rowid), and list in `seq` order.
constexpr const char* SchemaSql = R"(
CREATE TABLE keys(
    id INTEGER PRIMARY KEY,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL,
    name_fold TEXT NOT NULL,
    UNIQUE(parent, name_fold));
CREATE TABLE vals(
    key_id INTEGER NOT NULL,
    name_fold TEXT NOT NULL,
    seq INTEGER NOT NULL,
    name TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB,
    PRIMARY KEY(key_id, name_fold)) WITHOUT ROWID;
CREATE INDEX vals_order ON vals(key_id, seq);
PRAGMA user_version = 1;
)";
// The index of a value's place: a new value's seq is found in one seek
// rather than a scan of its key's values. Databases made before it get it
// when opened; older builds of the program keep working with it.
constexpr const char* OrderIndexSql = "CREATE INDEX IF NOT EXISTS vals_order ON vals(key_id, seq)";
constexpr int SchemaVersion = 1;

constexpr const char* SqlFindKey = "SELECT id FROM keys WHERE parent = ?1 AND name_fold = ?2";
constexpr const char* SqlFindKeyName =
    "SELECT id, name FROM keys WHERE parent = ?1 AND name_fold = ?2";
constexpr const char* SqlInsertKey = "INSERT INTO keys(parent, name, name_fold) VALUES(?1, ?2, ?3)";
constexpr const char* SqlSubKeys =
    "SELECT id, name, name_fold FROM keys WHERE parent = ?1 ORDER BY id";
constexpr const char* SqlReadValue =
    "SELECT name, type, data FROM vals WHERE key_id = ?1 AND name_fold = ?2";
constexpr const char* SqlValues =
    "SELECT name, type, data FROM vals WHERE key_id = ?1 ORDER BY seq";
constexpr const char* SqlKeyValues =
    "SELECT name, type, data, name_fold FROM vals WHERE key_id = ?1";
// The children's values in one pass along the values' primary key, with
// no seek per key: the keys' ids first, then the values of that id range.
// The order is the key's own (nothing is sorted), and it is said, so that a
// key's values come together and by name whatever the planner does.
constexpr const char* SqlChildIds = "SELECT id, name_fold FROM keys WHERE parent = ?1";
constexpr const char* SqlValuesOfIds = "SELECT key_id, name_fold, type, data FROM vals WHERE "
                                       "key_id BETWEEN ?1 AND ?2 ORDER BY key_id, name_fold";
constexpr const char* SqlValueExists = "SELECT 1 FROM vals WHERE key_id = ?1 AND name_fold = ?2";
constexpr const char* SqlWriteValue =
    "INSERT INTO vals(key_id, name, name_fold, type, data, seq) VALUES(?1, ?2, ?3, ?4, ?5, "
    "(SELECT coalesce(max(seq), 0) + 1 FROM vals WHERE key_id = ?1)) "
    "ON CONFLICT(key_id, name_fold) DO UPDATE SET type = excluded.type, data = excluded.data";
// A value that exists keeps its name's case and its place.
constexpr const char* SqlRewriteValue =
    "UPDATE vals SET type = ?3, data = ?4 WHERE key_id = ?1 AND name_fold = ?2";
constexpr const char* SqlDeleteValue = "DELETE FROM vals WHERE key_id = ?1 AND name_fold = ?2";
constexpr const char* SqlRenameValue =
    "UPDATE vals SET name = ?3, name_fold = ?4 WHERE key_id = ?1 AND name_fold = ?2";
constexpr const char* SqlCopyValues =
    "INSERT INTO vals(key_id, name, name_fold, type, data, seq) "
    "SELECT ?2, name, name_fold, type, data, "
    "(SELECT coalesce(max(seq), 0) FROM vals WHERE key_id = ?2) + seq "
    "FROM vals WHERE key_id = ?1 ORDER BY seq "
    "ON CONFLICT(key_id, name_fold) DO UPDATE SET type = excluded.type, data = excluded.data";
constexpr const char* SqlDeleteSubtreeValues =
    "DELETE FROM vals WHERE key_id IN (WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL "
    "SELECT keys.id FROM keys JOIN sub ON keys.parent = sub.id) SELECT id FROM sub)";
constexpr const char* SqlDeleteSubtreeKeys =
    "DELETE FROM keys WHERE id IN (WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL "
    "SELECT keys.id FROM keys JOIN sub ON keys.parent = sub.id) SELECT id FROM sub)";
constexpr const char* SqlNextKeyId = "SELECT coalesce(max(id), 0) + 1 FROM keys";
constexpr const char* SqlReplaceKey =
    "UPDATE keys SET id = ?2, parent = ?3, name = ?4, name_fold = ?5 WHERE id = ?1";
constexpr const char* SqlReparentKeys = "UPDATE keys SET parent = ?2 WHERE parent = ?1";
constexpr const char* SqlReparentValues = "UPDATE vals SET key_id = ?2 WHERE key_id = ?1";
constexpr const char* SqlKeyById = "SELECT 1 FROM keys WHERE id = ?1";
// Any read starts the snapshot of a deferred transaction.
constexpr const char* SqlStartRead = "PRAGMA user_version";

// Every statement, prepared at open: a database whose tables do not fit is
// found then, not at the first write.
constexpr const char* AllStatements[] = {
    SqlFindKey,           SqlInsertKey,      SqlSubKeys,
    SqlReadValue,         SqlValues,         SqlKeyValues,
    SqlValueExists,       SqlWriteValue,     SqlDeleteValue,
    SqlRenameValue,       SqlCopyValues,     SqlDeleteSubtreeValues,
    SqlDeleteSubtreeKeys, SqlNextKeyId,      SqlReplaceKey,
    SqlReparentKeys,      SqlReparentValues, SqlKeyById,
    SqlStartRead,         SqlRewriteValue,   SqlFindKeyName,
    SqlChildIds,          SqlValuesOfIds,
};

// Transaction control, prepared once like the rest: every tick begins and
// commits one.
constexpr const char* SqlBeginWrite = "BEGIN IMMEDIATE";
constexpr const char* SqlBeginRead = "BEGIN";
constexpr const char* SqlCommit = "COMMIT";

QString sqliteMessage(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw RegistryError(QStringLiteral("The registry database could not %1: %2")
                            .arg(QLatin1String(what), sqliteMessage(db))
                            .toStdString());
}

// Logs the error being handled as a refused write; the caller rethrows it.
void logRefusedWrite() {
    try {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcStore, "A write was refused: %s", e.what());
    } catch (...) {
        qCWarning(lcStore, "A write was refused");
    }
}

// Names are nearly always ASCII, and QString::toCaseFolded is slow enough to
// show in a long read.
QString fold(const QString& name) {
    const auto* p = reinterpret_cast<const char16_t*>(name.utf16());
    const qsizetype n = name.size();
    bool upper = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80)
            return name.toCaseFolded();
        upper = upper || (p[i] >= u'A' && p[i] <= u'Z');
    }
    if (!upper)
        return name;
    QString result(n, Qt::Uninitialized);
    auto* q = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < n; ++i)
        q[i] = (p[i] >= u'A' && p[i] <= u'Z') ? char16_t(p[i] + 32) : p[i];
    return result;
}

// Whether an error while reading the file's header, schema or pages means
// the file is no usable database (set aside and start anew) rather than one
// that cannot be used for now: unreadable, locked, on a full or read-only
// disk, out of memory. Only the latter are told and leave the file be.
bool meansNoDatabase(int rc) {
    switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_NOMEM:
    case SQLITE_NOLFS:
    case SQLITE_PROTOCOL:
    case SQLITE_INTERRUPT:
        return false;
    default: // CORRUPT, NOTADB, FORMAT, ERROR ("unsupported file format"), ...
        return true;
    }
}

struct Key {
    qint64 id;
    QString name;
    QString nameFold;
};

// The connection with its prepared statements, kept for reuse.
struct Connection {
    sqlite3* db;
    QHash<const char*, sqlite3_stmt*> statements;

    explicit Connection(sqlite3* handle) : db(handle) {}
    ~Connection() {
        for (sqlite3_stmt* st : std::as_const(statements))
            sqlite3_finalize(st);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3_stmt* statement(const char* sql) {
        sqlite3_stmt*& st = statements[sql];
        if (!st &&
            sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            st = nullptr;
            statements.remove(sql);
            fail(db, "prepare a statement");
        }
        return st;
    }
};

// One use of a cached statement; resets it when done.
class Query {
public:
    Query(Connection& c, const char* sql) : m_db(c.db), m_st(c.statement(sql)) {}
    ~Query() {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int i, qint64 v) {
        sqlite3_bind_int64(m_st, i, v);
        return *this;
    }
    Query& bind(int i, const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        sqlite3_bind_text(m_st, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& bindBlob(int i, const QByteArray& b) {
        if (b.isEmpty())
            sqlite3_bind_zeroblob(m_st, i, 0);
        else
            sqlite3_bind_blob64(m_st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& bindValue(int i, const RegValue& v) {
        switch (v.type) {
        case RegType::Dword:
            return bind(i, qint64(v.dword));
        case RegType::Sz:
            return bind(i, v.text);
        case RegType::Binary:
            break;
        }
        return bindBlob(i, v.binary);
    }

    // True for a row, false when done; throws on an error.
    bool next() {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(m_db, "be read or written");
    }
    void run() {
        while (next()) {
        }
    }

    qint64 int64(int col) const { return sqlite3_column_int64(m_st, col); }
    QString text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, col));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_st, col)) : QString();
    }
    // The stored UTF-8 bytes of a text column, nullopt for any other
    // storage: what `= ?` with a bound text would compare.
    std::optional<QByteArrayView> textBytes(int col) const {
        if (sqlite3_column_type(m_st, col) != SQLITE_TEXT)
            return std::nullopt;
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, col));
        return QByteArrayView(p, sqlite3_column_bytes(m_st, col));
    }
    sqlite3_stmt* row() const { return m_st; }
    QByteArray blob(int col) const {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_st, col));
        return p ? QByteArray(p, sqlite3_column_bytes(m_st, col)) : QByteArray();
    }

    // Columns name, type, data. Whatever a damaged or foreign file holds
    // reads as some value: a type this store does not know, or a dword that
    // is no 32-bit integer, reads as binary with the stored bytes.
    RegValue value() const {
        RegValue v;
        v.name = text(0);
        const qint64 type = int64(1);
        const int storage = sqlite3_column_type(m_st, 2);
        if (type == qint64(RegType::Sz)) {
            v.type = RegType::Sz;
            v.text = text(2);
            return v;
        }
        if (type == qint64(RegType::Dword) && storage == SQLITE_INTEGER) {
            const qint64 n = int64(2);
            if (n >= std::numeric_limits<qint32>::min() &&
                n <= std::numeric_limits<qint32>::max()) {
                v.type = RegType::Dword;
                v.dword = qint32(n);
                return v;
            }
        }
        v.type = RegType::Binary;
        v.binary = blob(2);
        return v;
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st;
};

} // namespace

QStringList splitRegPath(const QString& path) {
    return path.split(u'\\', Qt::SkipEmptyParts);
}

namespace {
// A path as the folded names joined by single backslashes.
QString normalisedKey(const QString& path) {
    if (path.startsWith(u'\\') || path.endsWith(u'\\') || path.contains(QLatin1String("\\\\")))
        return fold(splitRegPath(path).join(u'\\'));
    return fold(path);
}
} // namespace

struct RegistryStore::Impl : Connection {
    // Key ids by the exact path string asked for: the keys looked up and
    // their parents, never every prefix, and bounded by the text they hold.
    QHash<QString, qint64> byPath;
    qsizetype cachedChars = 0;
    static constexpr qsizetype MaxCachedChars = 4 * 1024 * 1024;
    unsigned dataVersion = 0;
    int depth = 0;
    bool failed = false;
    // Changes this connection cannot place: other writers', rolled-back ones.
    quint64 unplacedChanges = 0;
    // Own changes by watched prefix, found by the prefix as asked for.
    struct Watch {
        QString key; // normalised and folded
        quint64 changes = 0;
    };
    QHash<QString, Watch> watched;
    QString lastChangedPath;
    QString lastChangedKey;

    // Each store counts from a base of its own, so a cache kept across a
    // change of store never takes the new one's count for the old one's.
    explicit Impl(sqlite3* handle) : Connection(handle) {
        static quint64 nextBase = 0;
        unplacedChanges = ++nextBase << 40;
    }

    void exec(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(db, "be written");
    }
    // A statement without parameters or rows, prepared once.
    void run(const char* sql) {
        sqlite3_stmt* st = statement(sql);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
            sqlite3_reset(st);
            return;
        }
        const QString message = sqliteMessage(db);
        sqlite3_reset(st);
        throw RegistryError(QStringLiteral("The registry database could not be written: %1")
                                .arg(message)
                                .toStdString());
    }

    // A write of this connection at or below path: the watches of its
    // subtree and of the keys above it move.
    void changedAt(const QString& path) {
        if (watched.isEmpty())
            return;
        // A tick writes several values of one key.
        if (path != lastChangedPath) {
            lastChangedPath = path;
            lastChangedKey = normalisedKey(path);
        }
        const QString& key = lastChangedKey;
        for (Watch& watch : watched) {
            if (key.startsWith(watch.key) || watch.key.startsWith(key))
                ++watch.changes;
        }
    }

    void forgetKeys() {
        byPath.clear();
        cachedChars = 0;
    }
    void remember(const QString& path, qint64 id) {
        if (cachedChars + path.size() > MaxCachedChars)
            forgetKeys();
        if (path.size() > MaxCachedChars)
            return;
        byPath.insert(path, id);
        cachedChars += path.size();
    }

    void rollbackQuietly() {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        forgetKeys();
        versionMoved();
        // The watches moved for writes that are gone again.
        ++unplacedChanges;
    }
    // SQLite ends a transaction on its own after some errors (a full disk,
    // an I/O error, no memory), a read's among them. Its writes are gone
    // then, and the ids of the keys they made name other keys once new ones
    // are made: the transaction is over as after a refused write. True when
    // it ended so now.
    bool transactionLost() {
        if (depth == 0 || failed || !sqlite3_get_autocommit(db))
            return false;
        qCWarning(lcStore, "SQLite ended a transaction on its own after an error; its writes "
                           "are gone");
        rollbackQuietly();
        failed = true;
        return true;
    }

    // Another process (the registry editor) may delete or move keys, so
    // cached ids are trusted only while the file has not changed. SQLite
    // notes a change when a read transaction starts, so a read outside a
    // transaction is run first and checked after: cheaper than asking
    // before every read.
    bool versionMoved(bool ownCommit = false) {
        unsigned version = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
        if (version == dataVersion)
            return false;
        dataVersion = version;
        if (!ownCommit)
            ++unplacedChanges;
        return true;
    }
    void startSnapshot();
    template <class F> auto read(F&& f) {
        if (depth > 0) {
            transactionLost();
            // After a refused write the store's transaction is over: reads
            // see the file as outside one.
            if (!failed) {
                try {
                    return f();
                } catch (...) {
                    transactionLost();
                    throw;
                }
            }
        }
        for (int attempt = 0;; ++attempt) {
            auto result = f();
            if (!versionMoved() || attempt == 3)
                return result;
            forgetKeys();
        }
    }

    // The key's id, 0 when missing (and not created).
    qint64 findKey(const QString& path, bool create);
    qint64 findKey(const QStringList& parts, bool create) {
        return findKey(parts.join(u'\\'), create);
    }
    // The key of that name right below parent, 0 when missing (and not
    // created).
    qint64 childKey(qint64 parent, const QString& name, const QString& nameFold, bool create);
    QList<Key> children(qint64 id);
    void deleteSubtree(qint64 id);
    void copyInto(qint64 from, qint64 to);

    // Runs one write: its own transaction, or part of the open one. A
    // refused write rolls the whole transaction back, and is logged.
    template <class F> auto write(F&& f) {
        try {
            return writeOnce(std::forward<F>(f));
        } catch (...) {
            logRefusedWrite();
            throw;
        }
    }
    template <class F> auto writeOnce(F&& f) {
        if (depth > 0) {
            if (failed || transactionLost())
                throw RegistryError("The registry database refused an earlier write of this "
                                    "transaction; nothing more is written.");
            try {
                return f();
            } catch (...) {
                rollbackQuietly();
                failed = true;
                throw;
            }
        }
        run(SqlBeginWrite);
        try {
            if (versionMoved())
                forgetKeys();
            auto result = f();
            run(SqlCommit);
            versionMoved(true);
            return result;
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }
};

void RegistryStore::Impl::startSnapshot() {
    Query q(*this, SqlStartRead);
    q.next();
    if (versionMoved())
        forgetKeys();
}

qint64 RegistryStore::Impl::findKey(const QString& path, bool create) {
    if (const auto it = byPath.constFind(path); it != byPath.constEnd())
        return *it;
    // Where each name ends (the path's text up to there names its key).
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 16> names; // start, end
    for (qsizetype from = 0; from < path.size();) {
        qsizetype to = path.indexOf(u'\\', from);
        if (to < 0)
            to = path.size();
        if (to > from)
            names.append({from, to});
        from = to + 1;
    }
    if (names.isEmpty())
        return 0;
    // From the nearest of a few cached ancestors, else from the root, name
    // by name: a day key of a long walk costs one lookup below its cached
    // parent, and a deep path needs no deep stack and caches no prefixes.
    const qsizetype last = names.size() - 1;
    qsizetype next = 0;
    qint64 id = 0;
    for (qsizetype k = last - 1; k >= 0 && k >= last - 4; --k) {
        if (const auto it = byPath.constFind(path.left(names[k].second)); it != byPath.constEnd()) {
            id = *it;
            next = k + 1;
            break;
        }
    }
    for (; next <= last; ++next) {
        const QString name = path.mid(names[next].first, names[next].second - names[next].first);
        id = childKey(id, name, fold(name), create);
        if (id == 0)
            return 0;
        if (next == last - 1)
            remember(path.left(names[next].second), id);
    }
    remember(path, id);
    return id;
}

qint64 RegistryStore::Impl::childKey(qint64 parent, const QString& name, const QString& nameFold,
                                     bool create) {
    {
        Query q(*this, SqlFindKey);
        q.bind(1, parent).bind(2, nameFold);
        if (q.next())
            return q.int64(0);
    }
    if (!create)
        return 0;
    Query(*this, SqlInsertKey).bind(1, parent).bind(2, name).bind(3, nameFold).run();
    return sqlite3_last_insert_rowid(db);
}

QList<Key> RegistryStore::Impl::children(qint64 id) {
    QList<Key> result;
    Query q(*this, SqlSubKeys);
    q.bind(1, id);
    while (q.next())
        result.append({q.int64(0), q.text(1), q.text(2)});
    return result;
}

void RegistryStore::Impl::deleteSubtree(qint64 id) {
    Query(*this, SqlDeleteSubtreeValues).bind(1, id).run();
    Query(*this, SqlDeleteSubtreeKeys).bind(1, id).run();
    forgetKeys();
}

void RegistryStore::Impl::copyInto(qint64 from, qint64 to) {
    // Key by key from a list of pairs still to copy, not by recursion.
    QList<std::pair<qint64, qint64>> pending{{from, to}};
    while (!pending.isEmpty()) {
        const auto [source, target] = pending.takeLast();
        Query(*this, SqlCopyValues).bind(1, source).bind(2, target).run();
        // Siblings are made in their order, which is the order they list in.
        QList<std::pair<qint64, qint64>> pairs;
        for (const Key& kid : children(source))
            pairs.append({kid.id, childKey(target, kid.name, kid.nameFold, true)});
        for (auto it = pairs.crbegin(); it != pairs.crend(); ++it)
            pending.append(*it);
    }
}

// ---- opening

namespace {

enum class Check { Good, Damaged };

// The first line of a single-value pragma, or an empty string.
QString pragmaText(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    QString result;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK)
        rc = sqlite3_extended_errcode(db);
    sqlite3_finalize(st);
    return result;
}

QString openFailure(const QString& path, const QString& reason) {
    return QStringLiteral("The Wendrel database %1 could not be opened: %2.").arg(path, reason);
}

// Why the connection failed, in plain words.
QString plainReason(sqlite3* db, int rc, const QString& path) {
    int error = sqlite3_system_errno(db);
    // SQLite's last try is often to read alone, so its error may say only
    // that the file is missing; the file's and the folder's rights tell why.
    const int primary = rc & 0xff;
    if ((primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM) &&
        !path.isEmpty()) {
        const QByteArray file = QFile::encodeName(path);
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        if (::access(folder.constData(), F_OK) != 0)
            return QStringLiteral("its folder does not exist");
        if (::access(file.constData(), F_OK) == 0 && ::access(file.constData(), W_OK) != 0)
            error = errno;
        else if (::access(folder.constData(), W_OK) != 0)
            error = errno;
    }
    const QString system = error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
    if (error == ENOSPC || (rc & 0xff) == SQLITE_FULL)
        return QStringLiteral("the disk is full");
    if (error == EROFS)
        return QStringLiteral("it lies on a read-only file system");
    switch (rc & 0xff) {
    case SQLITE_READONLY:
        return QStringLiteral("the file or its folder may not be written");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        if (error == EACCES || error == EPERM)
            return QStringLiteral("the file or its folder may not be written");
        return system.isEmpty()
                   ? QStringLiteral("the file cannot be opened or created")
                   : QStringLiteral("the file cannot be opened or created (%1)").arg(system);
    case SQLITE_IOERR:
        return system.isEmpty()
                   ? QStringLiteral("the disk could not be read or written")
                   : QStringLiteral("the disk could not be read or written (%1)").arg(system);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program keeps it locked");
    case SQLITE_NOMEM:
        return QStringLiteral("there is not enough memory");
    default:
        break;
    }
    return sqliteMessage(db);
}

[[noreturn]] void openFailed(sqlite3* db, const QString& path, int rc = SQLITE_OK) {
    const QString message = openFailure(
        path, plainReason(db, rc != SQLITE_OK ? rc : sqlite3_extended_errcode(db), path));
    sqlite3_close_v2(db);
    throw RegistryError(message.toStdString());
}

// Checks the file and readies it for use: WAL, synchronous writes, the
// tables. Damaged when the file is no database, fails its check or holds
// tables of some other program; throws when it cannot be used for another
// reason (locked, unreadable), since such a file must not be moved aside.
// Nothing is written before the checks pass: until then the connection does
// not even checkpoint its journal into the file when closed.
Check prepareDatabase(sqlite3* db, const QString& path, bool endedCleanly) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    int rc = SQLITE_OK;
    // The whole file is checked only when its last use did not end in an
    // orderly close: the check reads every page, and the file grows with
    // the years. The header and the tables are checked below either way.
    if (!endedCleanly) {
        const QString check = pragmaText(db, "PRAGMA quick_check", rc);
        if (rc != SQLITE_OK && meansNoDatabase(rc))
            return Check::Damaged;
        if (rc != SQLITE_OK)
            openFailed(db, path, rc);
        if (check != QLatin1String("ok"))
            return Check::Damaged;
        // The check read every page into the cache, which would hold them
        // for the whole run; the session's few rows need little of it.
        sqlite3_db_release_memory(db);
    }

    const int version = pragmaText(db, "PRAGMA user_version", rc).toInt();
    if (rc != SQLITE_OK && meansNoDatabase(rc))
        return Check::Damaged;
    if (rc != SQLITE_OK)
        openFailed(db, path, rc);
    // There is one format: any other version number is a damaged header or
    // some other program's file, never one to refuse to start over.
    if (version != 0 && version != SchemaVersion)
        return Check::Damaged;
    if (version == 0) {
        const QString tables = pragmaText(db, "SELECT count(*) FROM sqlite_master", rc);
        if (rc != SQLITE_OK && meansNoDatabase(rc))
            return Check::Damaged;
        if (rc != SQLITE_OK)
            openFailed(db, path, rc);
        if (tables.toInt() != 0)
            return Check::Damaged; // some other program's database
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    const QString mode = pragmaText(db, "PRAGMA journal_mode = WAL", rc);
    if (rc != SQLITE_OK)
        openFailed(db, path, rc);
    if (mode != QLatin1String("wal") && mode != QLatin1String("memory"))
        qCWarning(lcStore, "Registry database %s runs in journal mode \"%s\", not WAL",
                  qPrintable(path), qPrintable(mode));
    const auto run = [db](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK
                   ? SQLITE_OK
                   : sqlite3_extended_errcode(db);
    };
    if (const int failed = run("PRAGMA synchronous = FULL"))
        openFailed(db, path, failed);
    if (const int failed = run("BEGIN IMMEDIATE"))
        openFailed(db, path, failed);
    const char* const setUp = version == 0 ? SchemaSql : OrderIndexSql;
    int failed = run(setUp);
    if (failed == SQLITE_OK)
        failed = run("COMMIT");
    if (failed != SQLITE_OK) {
        const QString reason = plainReason(db, failed, path);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        throw RegistryError(openFailure(path, reason).toStdString());
    }
    return Check::Good;
}

// The database holds the users' passwords: it is made for its owner alone
// before SQLite opens it (SQLite gives its journals the database's rights),
// and an existing one and its journals are narrowed to that.
void keepPrivate(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
        return;
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QByteArray file = name + suffix;
        struct stat st {};
        if (::lstat(file.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && (st.st_mode & 077))
            ::chmod(file.constData(), st.st_mode & 0700);
    }
}

// A file that does not start as every SQLite database does is not opened at
// all: SQLite would delete a journal lying beside it, which belongs to the
// evidence set aside.
bool isPlainlyNoDatabase(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    return file.read(16) != QByteArray("SQLite format 3", 16);
}

// The mark of an orderly close: beside the file, naming the file as that
// close left it (device, inode, size, modification time). The close stamps
// the file with a modification time to the nanosecond, which no later write
// (stamped by the kernel's coarser clock) repeats.
QString cleanMarkPath(const QString& path) {
    return path + QStringLiteral("-clean");
}

QByteArray fileStamp(const QByteArray& file) {
    struct stat st {};
    if (::stat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino)) +
           ' ' + QByteArray::number(qint64(st.st_size)) + ' ' +
           QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec)) + '\n';
}

bool hasJournal(const QByteArray& file) {
    struct stat st {};
    return ::stat((file + "-wal").constData(), &st) == 0 ||
           ::stat((file + "-journal").constData(), &st) == 0;
}

// Whether the file's last use ended in an orderly close and nothing touched
// it since. The mark is removed here, so a run that does not end in order
// leaves none.
bool takeCleanMark(const QString& path) {
    const QString markPath = cleanMarkPath(path);
    QFile mark(markPath);
    if (!mark.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stamp = mark.read(256);
    mark.close();
    if (!QFile::remove(markPath))
        return false;
    const QByteArray file = QFile::encodeName(path);
    return !stamp.isEmpty() && !hasJournal(file) && stamp == fileStamp(file);
}

// After an orderly close that left no journal behind (no other connection
// is open): stamps the file and writes the mark. A mark that can't be
// written only costs the next start a full check.
void writeCleanMark(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    if (hasJournal(file))
        return;
    timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;
    ::clock_gettime(CLOCK_REALTIME, &times[1]);
    if (::utimensat(AT_FDCWD, file.constData(), times, 0) != 0)
        return;
    const QByteArray stamp = fileStamp(file);
    if (stamp.isEmpty())
        return;
    const QByteArray markFile = QFile::encodeName(cleanMarkPath(path));
    const int fd = ::open(markFile.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const bool written = ::write(fd, stamp.constData(), size_t(stamp.size())) == stamp.size();
    ::close(fd);
    if (!written)
        ::unlink(markFile.constData());
}

// Moves the damaged file and its WAL companions aside under a name that does
// not exist yet; returns that name without its folder.
QString setAside(const QString& path) {
    const QString base = path + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo::exists(target + "-wal") ||
                    QFileInfo::exists(target + "-shm");
         ++n)
        target = base + u'-' + QString::number(n);
    if (!QFile::rename(path, target))
        throw RegistryError(QStringLiteral("The Wendrel database %1 is damaged and could not be "
                                           "moved aside, so no new database was started.")
                                .arg(path)
                                .toStdString());
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = path + QLatin1String(suffix);
        // A stale journal beside a new database would be played into it.
        if (QFileInfo::exists(companion) &&
            !QFile::rename(companion, target + QLatin1String(suffix)) && !QFile::remove(companion))
            throw RegistryError(QStringLiteral("The file %1 of the damaged registry database "
                                               "could not be moved aside.")
                                    .arg(companion)
                                    .toStdString());
    }
    return QFileInfo(target).fileName();
}

} // namespace

RegistryStore::RegistryStore(sqlite3* db, QString path)
    : m_db(db), m_path(std::move(path)), d(std::make_unique<Impl>(db)) {
    static std::atomic<quint64> opened{0};
    m_identity = ++opened;
}

RegistryStore::~RegistryStore() {
    d.reset(); // statements before the connection
    // A close that finished (the journal played into the file) is an
    // orderly end: the next open may skip the full check.
    if (sqlite3_close(m_db) == SQLITE_OK) {
        if (!m_path.isEmpty())
            writeCleanMark(m_path);
    } else {
        sqlite3_close_v2(m_db);
    }
}

void RegistryStore::keepJournalOnClose(bool keep) {
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, keep ? 1 : 0, nullptr);
}

namespace {
// Before SQLite's first use: no count of the memory in use, which every
// allocation of every connection would take one lock for.
void configureSqlite() {
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(configured);
}
} // namespace

RegistryStore::OpenResult RegistryStore::open(const QString& filePath, OpenMode mode) {
    configureSqlite();
    // A folder, device or pipe in the file's place is no damaged database:
    // nothing to set aside, nothing SQLite should write into.
    const QFileInfo info(filePath);
    if (info.exists() && !info.isFile()) {
        const QString what = info.isDir() ? QStringLiteral("a folder, not a file")
                                          : QStringLiteral("not a regular file");
        const QString reason =
            info.isSymLink()
                ? QStringLiteral("it is a link to %1, which is %2").arg(info.symLinkTarget(), what)
                : QStringLiteral("it is %1").arg(what);
        throw RegistryError(openFailure(filePath, reason).toStdString());
    }
    const bool existingOnly = mode == OpenMode::ExistingOnly;
    if (existingOnly && !info.exists())
        throw RegistryError(
            openFailure(filePath, QStringLiteral("the file does not exist")).toStdString());
    // Left as it is: the program that owns it sets it aside when it starts.
    const auto leaveDamaged = [&] {
        throw RegistryError(QStringLiteral("The Wendrel database %1 looks damaged. It has been "
                                           "left as it is.")
                                .arg(filePath)
                                .toStdString());
    };
    OpenResult result;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 0 && isPlainlyNoDatabase(filePath)) {
            if (existingOnly)
                leaveDamaged();
            result.setAsideName = setAside(filePath);
            continue;
        }
        if (!existingOnly)
            keepPrivate(filePath);
        const bool endedCleanly = attempt == 0 && takeCleanMark(filePath);
        sqlite3* db = nullptr;
        const int flags =
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (existingOnly ? 0 : SQLITE_OPEN_CREATE);
        if (sqlite3_open_v2(QFile::encodeName(filePath).constData(), &db, flags, nullptr) !=
            SQLITE_OK) {
            if (!db)
                throw RegistryError(
                    openFailure(filePath, QStringLiteral("there is not enough memory"))
                        .toStdString());
            openFailed(db, filePath);
        }
        // SQLite falls back to reading alone when the file may not be
        // written; every tick writes, so that is no way to run.
        if (sqlite3_db_readonly(db, "main") == 1)
            openFailed(db, filePath, SQLITE_READONLY);
        if (prepareDatabase(db, filePath, endedCleanly) == Check::Good) {
            std::unique_ptr<RegistryStore> store(new RegistryStore(db, filePath));
            try {
                for (const char* sql : AllStatements)
                    store->d->statement(sql);
                result.store = std::move(store);
                return result;
            } catch (const RegistryError&) {
                // Tables of the right version but the wrong shape: not ours.
                store.reset();
                db = nullptr;
            }
        }
        if (db)
            sqlite3_close_v2(db);
        if (attempt > 0)
            break;
        if (existingOnly)
            leaveDamaged();
        result.setAsideName = setAside(filePath);
    }
    throw RegistryError(
        QStringLiteral("No registry database can be started at %1.").arg(filePath).toStdString());
}

std::unique_ptr<RegistryStore> RegistryStore::openInMemory() {
    configureSqlite();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        openFailed(db, QStringLiteral(":memory:"));
    if (prepareDatabase(db, QString(), true) != Check::Good) {
        sqlite3_close_v2(db);
        throw RegistryError("An in-memory registry database cannot be started.");
    }
    return std::unique_ptr<RegistryStore>(new RegistryStore(db, QString()));
}

// ---- reading

namespace {
bool hasKeyName(const QString& path) {
    return std::any_of(path.cbegin(), path.cend(), [](QChar c) { return c != u'\\'; });
}
} // namespace

bool RegistryStore::keyExists(const QString& path) const {
    return d->read([&] {
        const qint64 id = d->findKey(path, false);
        if (id == 0)
            return false;
        // Also for a cached id: the read lets a change by another process show.
        Query q(*d, SqlKeyById);
        q.bind(1, id);
        return q.next();
    });
}

std::optional<RegValue> RegistryStore::readValue(const QString& path, const QString& name) const {
    return d->read([&]() -> std::optional<RegValue> {
        const qint64 id = d->findKey(path, false);
        if (id == 0)
            return std::nullopt;
        Query q(*d, SqlReadValue);
        q.bind(1, id).bind(2, fold(name));
        if (!q.next())
            return std::nullopt;
        return q.value();
    });
}

QStringList RegistryStore::subKeys(const QString& path) const {
    return d->read([&] {
        QStringList result;
        const qint64 id = d->findKey(path, false);
        if (id != 0 || !hasKeyName(path)) {
            for (const Key& key : d->children(id))
                result.append(key.name);
        }
        return result;
    });
}

QList<RegValue> RegistryStore::values(const QString& path) const {
    return d->read([&] {
        QList<RegValue> result;
        const qint64 id = d->findKey(path, false);
        if (id != 0) {
            Query q(*d, SqlValues);
            q.bind(1, id);
            while (q.next())
                result.append(q.value());
        }
        return result;
    });
}

bool RegistryStore::visitTree(
    const QString& path,
    const std::function<bool(const QString& path, const QList<RegValue>& values)>& visit) {
    Transaction snapshot(*this, Transaction::Read);
    const auto valuesOf = [&](qint64 id) {
        QList<RegValue> result;
        Query q(*d, SqlValues);
        q.bind(1, id);
        while (q.next())
            result.append(q.value());
        return result;
    };
    // The path with its names as stored.
    QString current;
    qint64 id = 0;
    for (const QString& name : splitRegPath(path)) {
        Query q(*d, SqlFindKeyName);
        q.bind(1, id).bind(2, fold(name));
        if (!q.next())
            return false;
        id = q.int64(0);
        current += (current.isEmpty() ? QString() : QStringLiteral("\\")) + q.text(1);
    }
    if (id == 0 || !visit(current, valuesOf(id)))
        return false;

    struct Level {
        QList<Key> keys;
        qsizetype next = 0;
        qsizetype pathLength = 0;
    };
    QList<Level> levels{{d->children(id), 0, current.size()}};
    while (!levels.isEmpty()) {
        Level& level = levels.last();
        if (level.next == level.keys.size()) {
            levels.removeLast();
            continue;
        }
        const Key key = level.keys[level.next++];
        current.truncate(level.pathLength);
        current += u'\\' + key.name;
        if (!visit(current, valuesOf(key.id)))
            return false;
        levels.append({d->children(key.id), 0, current.size()});
    }
    return true;
}

namespace {
// Names folded to the bytes stored in name_fold, side by side in one buffer:
// a read of a few values a day over years should not allocate per name.
class FoldedNames {
public:
    explicit FoldedNames(const QStringList& names) {
        m_ends.reserve(names.size());
        for (const QString& name : names) {
            const auto* p = reinterpret_cast<const char16_t*>(name.utf16());
            if (std::all_of(p, p + name.size(), [](char16_t c) { return c < 0x80; })) {
                const qsizetype start = m_bytes.size();
                m_bytes.resize(start + name.size());
                std::transform(p, p + name.size(), m_bytes.data() + start, [](char16_t c) {
                    return char(c >= u'A' && c <= u'Z' ? c + 32 : c);
                });
            } else {
                m_bytes.append(fold(name).toUtf8());
            }
            m_ends.append(m_bytes.size());
        }
    }
    qsizetype size() const { return m_ends.size(); }
    QByteArrayView at(qsizetype i) const {
        const qsizetype begin = i == 0 ? 0 : m_ends[i - 1];
        return QByteArrayView(m_bytes.constData() + begin, m_ends[i] - begin);
    }

private:
    QByteArray m_bytes;
    QVarLengthArray<qsizetype, 64> m_ends;
};
} // namespace

QList<std::optional<RegValue>> RegistryStore::readValues(const QString& path,
                                                         const QStringList& names) const {
    const FoldedNames wanted(names);
    return d->read([&] {
        QList<std::optional<RegValue>> result(wanted.size());
        const qint64 id = d->findKey(path, false);
        if (id == 0)
            return result;
        // The key's rows unsorted, matched here: one statement instead of a
        // seek per name, and only the wanted values decoded.
        Query q(*d, SqlKeyValues);
        q.bind(1, id);
        qsizetype missing = wanted.size();
        while (missing > 0 && q.next()) {
            const std::optional<QByteArrayView> stored = q.textBytes(3);
            if (!stored)
                continue;
            qsizetype first = -1;
            for (qsizetype i = 0; i < wanted.size(); ++i) {
                if (wanted.at(i) != *stored)
                    continue;
                if (first < 0)
                    result[first = i] = q.value();
                else
                    result[i] = result[first];
                --missing;
            }
        }
        return result;
    });
}

// Columns key_id, name_fold, type, data of SqlValuesOfIds.
qint64 RegistryStore::ChildValue::type() const {
    return sqlite3_column_int64(m_row, 2);
}

std::optional<qint64> RegistryStore::ChildValue::integer() const {
    if (sqlite3_column_type(m_row, 3) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_column_int64(m_row, 3);
}

QByteArrayView RegistryStore::ChildValue::text() const {
    if (sqlite3_column_int64(m_row, 2) != qint64(RegType::Sz))
        return QByteArrayView();
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_row, 3));
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_row, 3)) : QByteArrayView();
}

namespace {
// A key right below another: its id and where its folded name lies in the
// buffer of their names.
struct ChildKey {
    qint64 id;
    qsizetype offset;
    qsizetype size;
};
} // namespace

// The keys right below one key, by id, the names in one buffer rather than
// one allocation a key.
struct RegistryStore::ChildKeys {
    std::vector<ChildKey> keys;
    QByteArray names;

    void clear() {
        keys.clear();
        names.clear();
    }
};

namespace {

// Below this many keys one connection reads them sooner than several.
constexpr qsizetype KeysWorthParallelReads = 2048;

// Hands over the values among Row's that belong to the keys from First up
// to End (in the order of their ids, as the rows come), Next stepping the
// statement. Other keys' values are passed over.
template <class Step>
void handOverRows(sqlite3_stmt* Row, const QByteArray& Names, const ChildKey* First,
                  const ChildKey* End, int Run,
                  const std::function<void(int, const RegistryStore::ChildValue&)>& Each,
                  RegistryStore::ChildValue& Value, Step Next) {
    const ChildKey* key = First;
    bool child = false;
    Value.keyId = 0;
    while (Next()) {
        const qint64 keyId = sqlite3_column_int64(Row, 0);
        if (keyId != Value.keyId || !child) {
            Value.keyId = keyId;
            while (key != End && key->id < keyId)
                ++key;
            child = key != End && key->id == keyId;
            if (child)
                Value.key = QByteArrayView(Names.constData() + key->offset, key->size);
        }
        if (!child)
            continue;
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(Row, 1));
        Value.name = name ? QByteArrayView(name, sqlite3_column_bytes(Row, 1)) : QByteArrayView();
        Each(Run, Value);
    }
}

} // namespace

int RegistryStore::readChildValues(const QString& path, int maxRuns,
                                   const std::function<void(int, const ChildValue&)>& each) {
    // Other keys' ids may fall between the children's: their values are
    // passed over.
    ChildKeys children;
    const auto readChildren = [&] {
        children.clear();
        const qint64 id = d->findKey(path, false);
        if (id == 0)
            return false;
        Query q(*d, SqlChildIds);
        q.bind(1, id);
        while (q.next()) {
            const QByteArrayView name = q.textBytes(1).value_or(QByteArrayView());
            children.keys.push_back({q.int64(0), children.names.size(), name.size()});
            children.names.append(name);
        }
        std::sort(children.keys.begin(), children.keys.end(),
                  [](const ChildKey& a, const ChildKey& b) { return a.id < b.id; });
        return true;
    };

    // Several runs only outside a transaction, whose writes the other
    // connections would not see.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    if (d->depth == 0 && !m_path.isEmpty() && std::min(maxRuns, cores) > 1) {
        {
            const Transaction snapshot(*this, Transaction::Read);
            if (!readChildren())
                return 0;
        }
        if (qsizetype(children.keys.size()) >= KeysWorthParallelReads)
            return readChildRuns(m_path, children, std::min(maxRuns, cores), each);
    }

    // Ended unwritten, the snapshot keeps the store's key ids.
    const Transaction snapshot(*this, Transaction::Read);
    if (!readChildren())
        return 0;
    if (children.keys.empty())
        return 1;
    Query q(*d, SqlValuesOfIds);
    q.bind(1, children.keys.front().id).bind(2, children.keys.back().id);
    ChildValue value;
    value.m_row = q.row();
    const ChildKey* first = children.keys.data();
    handOverRows(q.row(), children.names, first, first + children.keys.size(), 0, each, value,
                 [&q] { return q.next(); });
    return 1;
}

// The values of the children's keys in up to runs runs at once, each on a
// read-only connection of its own to the file; returns the runs used.
int RegistryStore::readChildRuns(const QString& file, const ChildKeys& children, int runs,
                                 const std::function<void(int, const ChildValue&)>& each) {
    const size_t count = children.keys.size();
    const size_t share = (count + size_t(runs) - 1) / size_t(runs);
    runs = int((count + share - 1) / share);
    const QByteArray fileName = QFile::encodeName(file);
    std::vector<std::exception_ptr> failures(static_cast<size_t>(runs));
    // One run on a read-only connection of its own; a failure is kept for
    // the caller's thread.
    const auto readRun = [&](int run) {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        try {
            const ChildKey* first = children.keys.data() + size_t(run) * share;
            const ChildKey* end = children.keys.data() + std::min(count, size_t(run + 1) * share);
            const auto check = [&db](int rc) {
                if (rc != SQLITE_OK)
                    fail(db, "be read");
            };
            const int opened = sqlite3_open_v2(fileName.constData(), &db,
                                               SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            if (!db)
                throw std::bad_alloc();
            check(opened);
            check(sqlite3_busy_timeout(db, 5000));
            check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
            check(sqlite3_prepare_v2(db, SqlValuesOfIds, -1, &st, nullptr));
            sqlite3_bind_int64(st, 1, first->id);
            sqlite3_bind_int64(st, 2, (end - 1)->id);
            ChildValue value;
            value.m_row = st;
            handOverRows(st, children.names, first, end, run, each, value, [&] {
                const int rc = sqlite3_step(st);
                if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                    fail(db, "be read");
                return rc == SQLITE_ROW;
            });
        } catch (...) {
            failures[size_t(run)] = std::current_exception();
        }
        sqlite3_finalize(st);
        sqlite3_close_v2(db); // ends the read
    };
    std::vector<std::thread> readers;
    std::vector<int> here; // runs no thread could be had for
    for (int run = 1; run < runs; ++run) {
        try {
            readers.emplace_back(readRun, run);
        } catch (const std::system_error&) {
            here.push_back(run);
        }
    }
    readRun(0);
    for (std::thread& reader : readers)
        reader.join();
    for (const int run : here)
        readRun(run);
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    return runs;
}

// ---- writing

namespace {
[[noreturn]] void noKeyName() {
    throw RegistryError("A registry key path may not be empty.");
}
} // namespace

void RegistryStore::createKey(const QString& path) {
    if (!hasKeyName(path))
        noKeyName();
    d->write([&] {
        d->changedAt(path);
        return d->findKey(path, true);
    });
}

void RegistryStore::writeDword(const QString& path, const QString& name, qint32 value) {
    RegValue v;
    v.name = name;
    v.type = RegType::Dword;
    v.dword = value;
    writeValue(path, v);
}

void RegistryStore::writeString(const QString& path, const QString& name, const QString& value) {
    RegValue v;
    v.name = name;
    v.type = RegType::Sz;
    v.text = value;
    writeValue(path, v);
}

void RegistryStore::writeBinary(const QString& path, const QString& name, const QByteArray& value) {
    RegValue v;
    v.name = name;
    v.type = RegType::Binary;
    v.binary = value;
    writeValue(path, v);
}

void RegistryStore::writeValue(const QString& path, const RegValue& value) {
    if (!hasKeyName(path))
        noKeyName();
    d->write([&] {
        d->changedAt(path);
        const qint64 id = d->findKey(path, true);
        const QString nameFold = fold(value.name);
        // Most writes rewrite a value (every tick rewrites the session
        // record): one seek, without the insert's look for the next seq.
        {
            Query q(*d, SqlRewriteValue);
            q.bind(1, id).bind(2, nameFold).bind(3, qint64(value.type)).bindValue(4, value).run();
        }
        if (sqlite3_changes(m_db) > 0)
            return true;
        Query q(*d, SqlWriteValue);
        q.bind(1, id).bind(2, value.name).bind(3, nameFold).bind(4, qint64(value.type));
        q.bindValue(5, value).run();
        return true;
    });
}

bool RegistryStore::deleteValue(const QString& path, const QString& name) {
    return d->write([&] {
        const qint64 id = d->findKey(path, false);
        if (id == 0)
            return false;
        d->changedAt(path);
        Query(*d, SqlDeleteValue).bind(1, id).bind(2, fold(name)).run();
        return sqlite3_changes(m_db) > 0;
    });
}

bool RegistryStore::renameValue(const QString& path, const QString& oldName,
                                const QString& newName) {
    return d->write([&] {
        const qint64 id = d->findKey(path, false);
        if (id == 0)
            return false;
        const auto exists = [&](const QString& name) {
            Query q(*d, SqlValueExists);
            q.bind(1, id).bind(2, fold(name));
            return q.next();
        };
        if (!exists(oldName) || exists(newName))
            return false;
        d->changedAt(path);
        Query(*d, SqlRenameValue)
            .bind(1, id)
            .bind(2, fold(oldName))
            .bind(3, newName)
            .bind(4, fold(newName))
            .run();
        return true;
    });
}

void RegistryStore::deleteKey(const QString& path) {
    if (!hasKeyName(path))
        return;
    d->write([&] {
        const qint64 id = d->findKey(path, false);
        if (id != 0) {
            d->changedAt(path);
            d->deleteSubtree(id);
        }
        return true;
    });
}

void RegistryStore::moveKey(const QString& oldPath, const QString& newPath) {
    const QStringList from = splitRegPath(oldPath);
    const QStringList to = splitRegPath(newPath);
    if (from.isEmpty())
        return;
    if (to.isEmpty())
        noKeyName();
    const QString fromFold = fold(from.join(u'\\'));
    const QString toFold = fold(to.join(u'\\'));
    if (fromFold == toFold)
        return;
    if (toFold.startsWith(fromFold + u'\\'))
        throw RegistryError(
            QStringLiteral("The key %1 cannot be moved below itself.").arg(oldPath).toStdString());
    d->write([&] {
        const qint64 source = d->findKey(from, false);
        if (source == 0)
            return true;
        d->changedAt(oldPath);
        d->changedAt(newPath);
        const qint64 target = d->findKey(to, false);
        if (target != 0) {
            d->copyInto(source, target);
            d->deleteSubtree(source);
            return true;
        }
        // No key there yet: hang the subtree under its new parent. The key
        // gets a new id, so it lists as the newest key there, as if created
        // now; the rows below it stay as they are.
        const qint64 parent = d->findKey(to.mid(0, to.size() - 1), true);
        qint64 newId = 0;
        {
            Query q(*d, SqlNextKeyId);
            if (q.next())
                newId = q.int64(0);
        }
        Query(*d, SqlReplaceKey)
            .bind(1, source)
            .bind(2, newId)
            .bind(3, parent)
            .bind(4, to.last())
            .bind(5, fold(to.last()))
            .run();
        Query(*d, SqlReparentKeys).bind(1, source).bind(2, newId).run();
        Query(*d, SqlReparentValues).bind(1, source).bind(2, newId).run();
        d->forgetKeys();
        return true;
    });
}

// ---- transactions

RegistryStore::Transaction::Transaction(RegistryStore& store, Kind kind)
    : m_store(store), m_changes(sqlite3_total_changes64(store.m_db)) {
    Impl& d = *store.d;
    if (d.depth == 0) {
        try {
            d.run(kind == Write ? SqlBeginWrite : SqlBeginRead);
        } catch (...) {
            if (kind == Write)
                logRefusedWrite(); // the write lock could not be had
            throw;
        }
        d.failed = false;
        try {
            d.startSnapshot();
        } catch (...) {
            d.rollbackQuietly();
            throw;
        }
    } else if (!d.failed && !d.transactionLost()) {
        const QByteArray sql = "SAVEPOINT s" + QByteArray::number(d.depth);
        d.exec(sql.constData());
    }
    ++d.depth;
}

RegistryStore::Transaction::~Transaction() {
    if (m_done)
        return;
    Impl& d = *m_store.d;
    if (!d.failed && !d.transactionLost()) {
        // Dropping what wrote nothing (a read snapshot) keeps the cached key
        // ids: no key can have been created or removed in it, and ticks and
        // reports drop such snapshots all the time.
        const bool wrote = sqlite3_total_changes64(d.db) != m_changes;
        if (d.depth == 1 && wrote) {
            d.rollbackQuietly();
        } else if (d.depth == 1) {
            if (!sqlite3_get_autocommit(d.db))
                sqlite3_exec(d.db, "ROLLBACK", nullptr, nullptr, nullptr);
            if (d.versionMoved())
                d.forgetKeys();
        } else {
            const QByteArray name = "s" + QByteArray::number(d.depth - 1);
            const QByteArray sql = "ROLLBACK TO " + name + "; RELEASE " + name;
            sqlite3_exec(d.db, sql.constData(), nullptr, nullptr, nullptr);
            if (wrote) {
                d.forgetKeys();
                ++d.unplacedChanges;
            }
        }
    }
    if (--d.depth == 0)
        d.failed = false;
}

void RegistryStore::Transaction::commit() {
    if (m_done)
        return;
    Impl& d = *m_store.d;
    m_done = true;
    const bool outermost = d.depth == 1;
    const auto leave = [&] {
        if (--d.depth == 0)
            d.failed = false;
    };
    if (d.failed || d.transactionLost()) {
        leave();
        // The refused write was logged when it was refused.
        throw RegistryError("The registry database refused a write of this transaction; "
                            "nothing of it was kept.");
    }
    try {
        if (outermost) {
            d.run(SqlCommit);
            d.versionMoved(true);
        } else {
            const QByteArray sql = "RELEASE s" + QByteArray::number(d.depth - 1);
            d.exec(sql.constData());
        }
    } catch (...) {
        logRefusedWrite();
        d.rollbackQuietly();
        if (!outermost)
            d.failed = true;
        leave();
        throw;
    }
    leave();
}

quint64 RegistryStore::changesUnder(const QStringList& prefixes) {
    if (d->depth == 0 || d->transactionLost() || d->failed) {
        // Starts and ends a read, which is when SQLite notes other writers.
        Query q(*d, SqlStartRead);
        q.next();
    }
    if (d->versionMoved())
        d->forgetKeys();
    quint64 count = d->unplacedChanges;
    for (const QString& prefix : prefixes) {
        auto it = d->watched.find(prefix);
        if (it == d->watched.end())
            it = d->watched.insert(prefix, {normalisedKey(prefix), 0});
        count += it->changes;
    }
    return count;
}

void copyRegKey(RegistryStore& store, const QString& fromPath, const QString& toPath) {
    const QString from = splitRegPath(fromPath).join(u'\\');
    const QString to = splitRegPath(toPath).join(u'\\');
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        return;
    if (to.startsWith(from + u'\\', Qt::CaseInsensitive))
        throw RegistryError(QStringLiteral("The key %1 cannot be copied below itself.")
                                .arg(fromPath)
                                .toStdString());
    RegistryStore::Transaction transaction(store);
    if (!store.keyExists(from))
        return;
    // A walk with a list of its own, not a call per level, so a deep tree
    // cannot run the stack out; breadth first, so the copies are created in
    // the order of their sources.
    QList<QPair<QString, QString>> pending{{from, to}};
    for (qsizetype next = 0; next < pending.size(); ++next) {
        const auto [source, target] = pending[next];
        store.createKey(target);
        for (const RegValue& value : store.values(source))
            store.writeValue(target, value);
        for (const QString& name : store.subKeys(source))
            pending.append({source + u'\\' + name, target + u'\\' + name});
    }
    transaction.commit();
}
