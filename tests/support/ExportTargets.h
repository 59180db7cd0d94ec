#pragma once
// Targets an export must not write into: a named pipe that nobody reads,
// and a small tmpfs that fills or is read-only.

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// A named pipe at Path where an export is aimed. An export that opens it
// waits for a reader; one comes after LateMs and drains it, so such an
// export ends late instead of hanging the test.
class PipeTarget {
public:
    explicit PipeTarget(const QString& path, int lateMs = 5000);
    ~PipeTarget();
    PipeTarget(const PipeTarget&) = delete;
    PipeTarget& operator=(const PipeTarget&) = delete;

    // Why the pipe could not be made; empty when it was.
    QString error() const { return m_error; }
    // Once the export has returned: the bytes written into the pipe.
    qint64 finish();
    // Whether Path is still a pipe.
    bool stillAPipe() const;

private:
    QString m_path;
    QString m_error;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    qint64 m_read = 0;
    std::thread m_reader;
};

// Mounts a tmpfs with Options (e.g. "size=64k") on Path, in a mount
// namespace of this thread's own: nothing outside the test sees it, and it
// goes with the process. Needs root. Why it could not; empty when mounted.
QString mountPrivateTmpfs(const QString& path, const QString& options);
// Makes the tmpfs on Path read-only.
bool remountReadOnly(const QString& path);
// Unmounts it again.
void unmountPrivateTmpfs(const QString& path);

// Writes into Path until the disk refuses; the bytes written.
qint64 fillDisk(const QString& path);
