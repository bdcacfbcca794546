#include "platform/InstanceLock.h"

#ifdef Q_OS_WIN
#include <QLockFile>
#else
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <utility>

InstanceLock::InstanceLock(QString path) : m_path(std::move(path)) {}

#ifdef Q_OS_WIN

InstanceLock::~InstanceLock() = default; // QLockFile removes its file as it unlocks

InstanceLock::Result InstanceLock::tryLock()
{
    m_lock = std::make_unique<QLockFile>(m_path);
    // The lock is held for the whole run, so age says nothing; a lock whose owner no longer runs
    // (a copy that crashed) is still found stale by its process id and taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Result::Taken;
    const bool held = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
    return held ? Result::HeldByAnother : Result::Unavailable;
}

#else

InstanceLock::~InstanceLock()
{
    if (m_fd < 0)
        return;
    // The name goes while the lock is still held: a copy that opened the file just now finds,
    // once it has the lock, that the file no longer has the name, and takes the name anew.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

InstanceLock::Result InstanceLock::tryLock()
{
    if (m_fd >= 0)
        return Result::Taken;
    const QByteArray path = QFile::encodeName(m_path);
    // A few rounds at most: each one that fails found the file removed by a copy that ended.
    for (int round = 0; round < 10; ++round) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return Result::Unavailable;
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return held ? Result::HeldByAnother : Result::Unavailable;
        }
        struct stat lockedFile = {};
        struct stat named = {};
        if (::fstat(fd, &lockedFile) == 0 && ::stat(path.constData(), &named) == 0 &&
            lockedFile.st_dev == named.st_dev && lockedFile.st_ino == named.st_ino) {
            m_fd = fd;
            return Result::Taken;
        }
        ::close(fd);
    }
    return Result::Unavailable;
}

#endif
