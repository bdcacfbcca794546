#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a request on the user-interface thread to end the
// program. The signal handler only writes a byte into a socket pair; the request is raised when
// the message loop reads it, so a signal never interrupts what the program is doing. Signals are
// caught from construction on and read once requested() has a receiver, so one that comes while
// the window is being made waits for it. Once a signal has arrived, later ones are swallowed
// until the program has ended. One object at a time. (The desktop session's end needs nothing
// here: the session manager's last word makes Qt close the windows.)
class CloseRequests : public QObject
{
    Q_OBJECT

public:
    explicit CloseRequests(QObject* parent = nullptr);
    ~CloseRequests() override;

    CloseRequests(const CloseRequests&) = delete;
    CloseRequests& operator=(const CloseRequests&) = delete;

signals:
    // Raised once for each batch of signals read.
    void requested();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void readSignals();

    bool m_installed = false;
    bool m_listening = false;
    QSocketNotifier* m_notifier = nullptr;
};
