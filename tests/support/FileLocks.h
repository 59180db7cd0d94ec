#pragma once
// What the kernel knows of a file that a test needs to see: its inode, the
// record locks SQLite holds on it, and every open of it by anyone.

#include <QHash>
#include <QString>
#include <QStringList>

quint64 inodeOf(const QString& path);

// Whether this process holds a record lock on the file, as the kernel's
// table of locks shows it ("1: POSIX  ADVISORY  READ 1234 08:02:131 ...").
bool holdsRecordLock(const QString& path);

// Every open of the watched files, by anyone, while it lives.
class OpenWatch {
public:
    explicit OpenWatch(const QStringList& files);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool watching() const;
    // The names of the files opened since the last call, once per open.
    QStringList opened();

private:
    int m_fd;
    QHash<int, QString> m_names;
};
