/*
 * Tests CloseRequests, which while it lives replaces the handlers of SIGTERM, SIGINT and SIGHUP
 * and turns a received signal into its requested() Qt signal. Signals are sent to the process with
 * kill, and spies or counters watch requested(). The checks confirm the signal is raised only
 * later from the event loop and that signals arriving close together produce fewer requests
 * without overlapping. The order of the test functions matters, as the class comment says.
 */
#include "platform/Application.h"
#include "platform/CloseRequests.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

// The handler a signal has now.
void (*handlerOf(int signal))(int)
{
    // A null new action makes sigaction only read; if the call fails, the zeroed struct yields a
    // zero handler.
    struct sigaction current = {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

} // namespace

class tst_CloseRequests : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // In this order: after a request the signals are ignored for the rest of the run.
    void withoutARequestThePreviousHandlersComeBack();
    void signalBecomesARequest_data();
    void signalBecomesARequest();
    void signalsInARowWaitForTheLoop();
};

void tst_CloseRequests::withoutARequestThePreviousHandlersComeBack()
{
    // The three signals are fixed in the same order for the recording loop and both checks.
    const int endSignals[] = {SIGTERM, SIGINT, SIGHUP};
    QList<void (*)(int)> before;
    for (const int s : endSignals)
        before.append(handlerOf(s));
    {
        // Scoped so its destructor runs before the restore check.
        CloseRequests requests;
        for (int i = 0; i < 3; ++i)
            QVERIFY(handlerOf(endSignals[i]) != before.at(i));
    }
    for (int i = 0; i < 3; ++i)
        QVERIFY(handlerOf(endSignals[i]) == before.at(i));
}

void tst_CloseRequests::signalBecomesARequest_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// Exactly one request per signal; the wait of 50 ms confirms no second one follows.
void tst_CloseRequests::signalBecomesARequest()
{
    QFETCH(int, signal);
    CloseRequests requests;
    QSignalSpy spy(&requests, &CloseRequests::requested);
    QCOMPARE(::kill(::getpid(), signal), 0);
    // Raised by the message loop, not inside the handler.
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE(spy.count(), 1);
    QTest::qWait(50);
    QCOMPARE(spy.count(), 1);
}

// Four signals in all yield two requests. The two sent together before the loop runs give one, and
// the two raised inside the slot give one more, delivered only after the slot returns. overlapped
// records any re-entry into the slot.
void tst_CloseRequests::signalsInARowWaitForTheLoop()
{
    CloseRequests requests;
    int requested = 0;
    bool busy = false;
    bool overlapped = false;
    connect(&requests, &CloseRequests::requested, this, [&] {
        overlapped = overlapped || busy;
        busy = true;
        // Signals that arrive while the request is handled wait for it to finish.
        if (++requested == 1) {
            ::kill(::getpid(), SIGTERM);
            ::kill(::getpid(), SIGINT);
            QThread::msleep(20);
        }
        busy = false;
    });
    QCOMPARE(::kill(::getpid(), SIGTERM), 0);
    QCOMPARE(::kill(::getpid(), SIGHUP), 0);
    QTRY_COMPARE(requested, 2);
    QTest::qWait(50);
    QCOMPARE(requested, 2);
    QVERIFY(!overlapped);
}

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_CloseRequests test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CloseRequests.moc"
