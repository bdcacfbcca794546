#include "platform/CloseRequests.h"

#include <QMetaMethod>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX

constexpr std::array<int, 3> endSignals{SIGTERM, SIGINT, SIGHUP};

// The socket pair: the handler writes into [1], the message loop reads [0].
int signalSockets[2] = {-1, -1};
volatile std::sig_atomic_t signalled = 0;
struct sigaction previousActions[endSignals.size()];

extern "C" void onEndSignal(int)
{
    const int savedErrno = errno;
    signalled = 1;
    const char byte = 1;
    // Non-blocking: when the socket is full, requests are already waiting to be read.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[1], &byte, 1);
    errno = savedErrno;
}

bool installHandlers()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
        return false;
    for (const int fd : signalSockets)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    signalled = 0;
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    ::sigemptyset(&action.sa_mask);
    for (const int s : endSignals)
        ::sigaddset(&action.sa_mask, s);
    // Interrupted system calls resume: a signal arriving during a file write does not cut it.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < endSignals.size(); ++i)
        ::sigaction(endSignals[i], &action, &previousActions[i]);
    return true;
}

void removeHandlers()
{
    // After a request the program is on its way out: a late signal must not kill it before it
    // has ended with its own exit code.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < endSignals.size(); ++i)
        ::sigaction(endSignals[i], signalled ? &ignore : &previousActions[i], nullptr);
    for (int& fd : signalSockets) {
        ::close(fd);
        fd = -1;
    }
}

#endif

} // namespace

CloseRequests::CloseRequests(QObject* parent) : QObject(parent)
{
#ifdef Q_OS_UNIX
    m_installed = installHandlers();
#endif
}

void CloseRequests::connectNotify(const QMetaMethod& signal)
{
    // Requests are read once someone listens: a signal that comes earlier waits in the socket.
    if (signal != QMetaMethod::fromSignal(&CloseRequests::requested) || m_listening)
        return;
    m_listening = true;
#ifdef Q_OS_UNIX
    if (m_installed) {
        m_notifier = new QSocketNotifier(signalSockets[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &CloseRequests::readSignals);
        // One that came already is read by the message loop.
        QMetaObject::invokeMethod(this, &CloseRequests::readSignals, Qt::QueuedConnection);
    }
#endif
}

CloseRequests::~CloseRequests()
{
#ifdef Q_OS_UNIX
    if (m_installed) {
        delete m_notifier;
        removeHandlers();
    }
#endif
}

void CloseRequests::readSignals()
{
#ifdef Q_OS_UNIX
    char buffer[64];
    bool any = false;
    while (::read(signalSockets[0], buffer, sizeof buffer) > 0)
        any = true;
    if (any)
        emit requested();
#endif
}
