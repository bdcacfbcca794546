#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The lock that makes one copy of the program the first: a file that one process at a time can
// hold. On Unix it is a lock of the system's (flock) on the file, so the system lets go of it
// when the process ends, however it ends, and taking it writes nothing to the disk and waits for
// no disk; on Windows it is Qt's lock file. The holder removes the file when it lets go; a copy
// that crashed leaves the file behind, and the next copy takes it over.
class InstanceLock
{
public:
    enum class Result
    {
        Taken, // this object holds the lock until it is destroyed
        HeldByAnother,
        Unavailable // the file cannot be made or locked at all (no writable folder, say)
    };

    explicit InstanceLock(QString path);
    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock if it is free; never waits.
    Result tryLock();

private:
    QString m_path;
#ifdef Q_OS_WIN
    std::unique_ptr<QLockFile> m_lock;
#else
    int m_fd = -1;
#endif
};
