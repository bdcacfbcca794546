#include "platform/SingleInstance.h"

#include "platform/InstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <functional>

#ifdef Q_OS_WIN
#include <QLocalServer>
#include <QLocalSocket>
#else
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#endif

namespace {

const QByteArray activateRequest = QByteArrayLiteral("activate\n");
// Requests are one short line; anything longer is not from a copy of this program.
constexpr qsizetype maxRequest = 256;

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

// A file-name-safe key: the readable part of the name, then a hash of the whole name and the
// user, so that names that differ only in unsafe characters, or the same name run by two users
// sharing the temporary folder, do not meet.
QString key(const QString& name)
{
    QString readable;
    for (const QChar c : name) {
        const bool safe = c.unicode() < 128 && (c.isLetterOrNumber() || c == u'.' || c == u'-');
        readable += safe ? c : QChar(u'_');
    }
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    const QByteArray hash =
        QCryptographicHash::hash((name + QChar(u'\0') + user).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    return readable.left(40) + QLatin1Char('-') + QString::fromLatin1(hash);
}

#ifndef Q_OS_WIN
// The socket file of a server name; a name without a folder lies in the temporary folder.
QByteArray socketPath(const QString& server)
{
    return QFile::encodeName(
        QDir::isAbsolutePath(server) ? server : QDir(QDir::tempPath()).filePath(server));
}

bool socketAddress(const QByteArray& path, sockaddr_un* address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address->sun_path))
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// True when fd is ready for `events` within ms milliseconds.
bool waitFor(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    int ready = 0;
    do
        ready = ::poll(&p, 1, ms);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && (p.revents & events);
}
#endif

} // namespace

#ifdef Q_OS_WIN

class SingleInstance::Listener : public QObject
{
public:
    explicit Listener(std::function<void()> onRequest) : m_onRequest(std::move(onRequest)) {}

    bool listen(const QString& server, QString* error)
    {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(server);
        if (!m_server->listen(server)) {
            *error = m_server->errorString();
            return false;
        }
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
                read(socket);
            }
        });
        return true;
    }

private:
    void read(QLocalSocket* socket)
    {
        while (socket->canReadLine()) {
            if (socket->readLine() == activateRequest)
                m_onRequest();
        }
        if (socket->bytesAvailable() > maxRequest)
            socket->abort();
    }

    std::function<void()> m_onRequest;
    QLocalServer* m_server = nullptr;
};

#else

class SingleInstance::Listener : public QObject
{
public:
    explicit Listener(std::function<void()> onRequest) : m_onRequest(std::move(onRequest)) {}

    ~Listener() override
    {
        for (const auto& client : m_clients)
            ::close(client->fd);
        if (m_fd >= 0) {
            ::close(m_fd);
            // Only while listening: the file is this copy's own.
            ::unlink(m_path.constData());
        }
    }

    bool listen(const QString& server, QString* error)
    {
        m_path = socketPath(server);
        sockaddr_un address;
        if (!socketAddress(m_path, &address)) {
            *error = QStringLiteral("the socket name is too long");
            return false;
        }
        // A socket file left by a copy that crashed would block the name.
        ::unlink(m_path.constData());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            *error = qt_error_string(errno);
            return false;
        }
        // Only this user may ask (the runtime folder is the user's own as well).
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::chmod(m_path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 16) != 0) {
            *error = qt_error_string(errno);
            ::close(fd);
            return false;
        }
        m_fd = fd;
        auto* incoming = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(incoming, &QSocketNotifier::activated, this, [this] { acceptAll(); });
        return true;
    }

private:
    struct Client
    {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        QByteArray pending; // the part of a request line that came so far
    };

    void acceptAll()
    {
        for (;;) {
            const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return; // EAGAIN: none waiting; anything else: try at the next one
            }
            auto& client = m_clients.emplace_back(std::make_unique<Client>());
            client->fd = fd;
            client->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            Client* c = client.get();
            connect(client->notifier, &QSocketNotifier::activated, this, [this, c] { read(c); });
            read(c);
        }
    }

    void read(Client* client)
    {
        char buffer[512];
        for (;;) {
            const ssize_t n = ::read(client->fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0) { // the other copy is done, or the connection broke
                drop(client);
                return;
            }
            client->pending.append(buffer, n);
            qsizetype end = 0;
            while ((end = client->pending.indexOf('\n')) >= 0) {
                const QByteArray line = client->pending.left(end + 1);
                client->pending.remove(0, end + 1);
                if (line == activateRequest)
                    m_onRequest();
            }
            if (client->pending.size() > maxRequest) {
                drop(client);
                return;
            }
        }
    }

    void drop(Client* client)
    {
        client->notifier->setEnabled(false);
        client->notifier->deleteLater();
        ::close(client->fd);
        std::erase_if(m_clients, [client](const auto& c) { return c.get() == client; });
    }

    std::function<void()> m_onRequest;
    QByteArray m_path;
    int m_fd = -1;
    std::vector<std::unique_ptr<Client>> m_clients;
};

#endif

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent)
{
    const QString server = serverName(name);
    const QString lockName = lockFileName(name);
    QDir().mkpath(QFileInfo(lockName).absolutePath());
    m_lock = std::make_unique<InstanceLock>(lockName);
    const InstanceLock::Result locked = m_lock->tryLock();
    if (locked == InstanceLock::Result::Taken) {
        listen(server);
        return;
    }
    m_lock.reset();
    if (locked == InstanceLock::Result::HeldByAnother) {
        m_first = false;
        askFirstCopy(server);
        return;
    }
    // The lock cannot be made at all (no writable folder). A copy that answers is the first
    // one; without one, this copy runs unguarded rather than never start.
    if (askFirstCopy(server)) {
        m_first = false;
        return;
    }
    qWarning("Kestrava: the single-instance lock %s cannot be made", qPrintable(lockName));
    listen(server);
}

SingleInstance::~SingleInstance()
{
    // The listener goes first: it removes its socket file, which must not happen after a later
    // copy has taken the lock and made its own.
    m_listener.reset();
    m_lock.reset();
}

QString SingleInstance::lockFileName(const QString& name)
{
    return QDir(runtimeFolder()).filePath(key(name) + QStringLiteral(".lock"));
}

QString SingleInstance::serverName(const QString& name)
{
#ifdef Q_OS_WIN
    // A named pipe: one flat name space, the user is part of the key.
    return QStringLiteral("kestrava-") + key(name);
#else
    // A socket file in the user's own runtime folder; socket paths are short on Unix.
    const QString path = QDir(runtimeFolder()).filePath(key(name) + QStringLiteral(".sock"));
    return path.toLocal8Bit().size() < 100 ? path : key(name);
#endif
}

bool SingleInstance::askFirstCopy(const QString& server) const
{
#ifdef Q_OS_WIN
    // The first copy takes the lock a moment before it listens; give it that moment.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(server);
        if (socket.waitForConnected(500)) {
            socket.write(activateRequest);
            const bool sent = socket.waitForBytesWritten(2000) || socket.bytesToWrite() == 0;
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return sent;
        }
        QThread::msleep(50);
    }
    return false;
#else
    sockaddr_un address;
    if (!socketAddress(socketPath(server), &address))
        return false;
    // The first copy takes the lock a moment before it listens; give it that moment.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return false;
        int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (connected != 0 && errno == EINPROGRESS && waitFor(fd, POLLOUT, 500)) {
            int error = 0;
            socklen_t length = sizeof error;
            connected =
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0 : -1;
        }
        if (connected == 0) {
            qsizetype sent = 0;
            while (sent < activateRequest.size()) {
                const ssize_t n = ::send(fd, activateRequest.constData() + sent,
                                         size_t(activateRequest.size() - sent), MSG_NOSIGNAL);
                if (n > 0)
                    sent += n;
                else if (n < 0 && errno == EINTR)
                    continue;
                else if (n < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, 2000))
                    continue;
                else
                    break;
            }
            ::close(fd);
            return sent == activateRequest.size();
        }
        ::close(fd);
        QThread::msleep(50);
    }
    return false;
#endif
}

void SingleInstance::listen(const QString& server)
{
    m_listener = std::make_unique<Listener>([this] { activate(); });
    QString error;
    if (!m_listener->listen(server, &error)) {
        qWarning("Kestrava: the single-instance server %s cannot listen: %s", qPrintable(server),
                 qPrintable(error));
    }
}

void SingleInstance::activate()
{
    if (QWidget* window = m_window ? m_window->window() : nullptr) {
        if (window->isMinimized())
            window->setWindowState((window->windowState() & ~Qt::WindowMinimized) |
                                   Qt::WindowActive);
        window->raise();
        window->activateWindow();
    }
    emit activationRequested();
}
