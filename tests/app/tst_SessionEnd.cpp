// The desktop session ending: when the session manager ends the session the window closes the
// normal way, the settings are written and the program exits with 0; a logout that the user
// cancels leaves it running.
// Runs a copy of the real program on the X server (the test runs under xvfb-run) with a small
// session manager of its own.
#include "platform/Application.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>

#include <vector>

namespace {

// A session manager for one client: accepts it, registers it, and records what it says.
class SessionManager
{
public:
    // Sets up the session-manager side with a callback for each new client and an authentication
    // check that accepts everything. It then opens ICE listening sockets and keeps their combined
    // network id list as the address that is handed to the program through SESSION_MANAGER.
    // Returns false if either library call fails.
    bool listen()
    {
        char error[256] = {};
        // A client that goes away is noted, not a reason to end the test.
        IceSetIOErrorHandler([](IceConn) {});
        if (!SmsInitialize("Kestrava test", "1.0", &SessionManager::newClient, this, &allowAll,
                           sizeof error, error))
            return false;
        int count = 0;
        // Zero listeners counts as failure, because then there would be no address to hand to the
        // program.
        if (!IceListenForConnections(&count, &m_listeners, sizeof error, error) || count == 0)
            return false;
        m_listenerCount = count;
        // Lets a connection be accepted even when it offers no authentication data, so the child
        // needs no authority file entry.
        for (int i = 0; i < count; ++i)
            IceSetHostBasedAuthProc(m_listeners[i], &allowAll);
        // The id list comes back as a malloc'd C string; it is copied into the QByteArray before
        // being freed.
        char* ids = IceComposeNetworkIdList(count, m_listeners);
        m_address = QByteArray(ids);
        free(ids);
        return true;
    }
    // Frees the listeners only if listen() got as far as creating them; m_listenerCount matches
    // that array.
    ~SessionManager()
    {
        if (m_listeners)
            IceFreeListenObjs(m_listenerCount, m_listeners);
    }

    QByteArray address() const { return m_address; }

    // Handles what arrives within `ms` milliseconds.
    void process(int ms)
    {
        // The poll set is laid out by position: entry i is listener i, and the client connection,
        // if any, is appended last. The loops below depend on this layout.
        std::vector<pollfd> fds;
        for (int i = 0; i < m_listenerCount; ++i)
            fds.push_back({IceGetListenConnectionNumber(m_listeners[i]), POLLIN, 0});
        if (m_ice)
            fds.push_back({IceConnectionNumber(m_ice), POLLIN, 0});
        // A timeout or a poll error both return without doing anything; the test calls this with
        // 20 ms in its loops.
        if (::poll(fds.data(), fds.size(), ms) <= 0)
            return;
        // Only one client is kept. Once m_ice is set, further listener readiness is skipped, so a
        // second pending connection just stays queued.
        for (int i = 0; i < m_listenerCount; ++i) {
            if (!(fds[i].revents & POLLIN) || m_ice)
                continue;
            IceAcceptStatus status;
            m_ice = IceAcceptConnection(m_listeners[i], &status);
            if (status != IceAcceptSuccess)
                m_ice = nullptr;
        }
        // When the connection was accepted in this same call, fds.back() is still a listener whose
        // fd differs, so its first messages are handled on the next call.
        if (m_ice && fds.back().fd == IceConnectionNumber(m_ice) && (fds.back().revents & POLLIN)) {
            // A failed read (I/O error or the peer hanging up) closes the ICE connection without
            // negotiation, drops both handles and sets closed, as close_connection does.
            if (IceProcessMessages(m_ice, nullptr, nullptr) != IceProcessMessagesSuccess) {
                IceSetShutdownNegotiation(m_ice, False);
                IceCloseConnection(m_ice);
                m_ice = nullptr;
                m_client = nullptr;
                closed = true;
            }
        }
    }

    // Asks for a global-and-local save with shutdown set, any interaction style and fast off, the
    // way a logout does. The client's SaveYourselfDone then sets saveDone.
    void endSession() { SmsSaveYourself(m_client, SmSaveBoth, True, SmInteractStyleAny, False); }
    void die() { SmsDie(m_client); }
    void cancelShutdown() { SmsShutdownCancelled(m_client); }

    // Set only by the library callbacks during process(); the test reads them and resets saveDone
    // itself between phases.
    bool registered = false;
    bool saveDone = false;
    bool closed = false;

private:
    // Serves as both the Sms host-check and the ICE host-based check, and accepts any host.
    static Bool allowAll(char*) { return True; }

    // Called by SMlib when a client opens the session protocol. It keeps the connection as the
    // single client and enables every callback in the mask, each with this object as its data.
    // Returning 1 accepts the client.
    static Status newClient(SmsConn conn, SmPointer data, unsigned long* mask,
                            SmsCallbacks* callbacks, char**)
    {
        auto* self = static_cast<SessionManager*>(data);
        self->m_client = conn;
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
                SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
                SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
        callbacks->register_client = {&SessionManager::registerClient, data};
        // Interaction is granted at once, so a client that wants to ask the user does not wait
        // forever.
        callbacks->interact_request = {[](SmsConn c, SmPointer, int) { SmsInteract(c); }, data};
        callbacks->interact_done = {[](SmsConn, SmPointer, Bool) {}, data};
        callbacks->save_yourself_request = {[](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {},
                                            data};
        // Phase-two requests are answered immediately so the save can complete.
        callbacks->save_yourself_phase2_request = {
            [](SmsConn c, SmPointer) { SmsSaveYourselfPhase2(c); }, data};
        callbacks->save_yourself_done = {
            [](SmsConn, SmPointer d, Bool) { static_cast<SessionManager*>(d)->saveDone = true; },
            data};
        // Frees the reasons the library hands over, cleans up the SmsConn and marks the client
        // closed. The test's last loop checks closed before sending die.
        callbacks->close_connection = {[](SmsConn c, SmPointer d, int count, char** reasons) {
                                           auto* me = static_cast<SessionManager*>(d);
                                           SmFreeReasons(count, reasons);
                                           SmsCleanUp(c);
                                           me->m_client = nullptr;
                                           me->closed = true;
                                       },
                                       data};
        // The library passes ownership of the properties to this callback, so each one and the
        // array are freed; none are stored.
        callbacks->set_properties = {[](SmsConn, SmPointer, int count, SmProp** props) {
                                         for (int i = 0; i < count; ++i)
                                             SmFreeProperty(props[i]);
                                         free(props);
                                     },
                                     data};
        callbacks->delete_properties = {[](SmsConn, SmPointer, int count, char** names) {
                                            for (int i = 0; i < count; ++i)
                                                free(names[i]);
                                            free(names);
                                        },
                                        data};
        // Answers a properties query with an empty list.
        callbacks->get_properties = {
            [](SmsConn c, SmPointer) { SmsReturnProperties(c, 0, nullptr); }, data};
        return 1;
    }

    // Frees the previous id the library hands over, then generates a new client id and sends it as
    // the reply. Marking registered is what the test's first wait loop looks for.
    static Status registerClient(SmsConn conn, SmPointer data, char* previousId)
    {
        auto* self = static_cast<SessionManager*>(data);
        free(previousId);
        char* id = SmsGenerateClientID(conn);
        SmsRegisterClientReply(conn, id);
        free(id);
        self->registered = true;
        return 1;
    }

    // m_ice is the single accepted ICE connection and m_client is the session connection running
    // on it; both return to null when the client goes away.
    IceListenObj* m_listeners = nullptr;
    int m_listenerCount = 0;
    QByteArray m_address;
    IceConn m_ice = nullptr;
    SmsConn m_client = nullptr;
};

} // namespace

class tst_SessionEnd : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test row so the test process always formats numbers as en_US.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void sessionEndClosesAndSaves_data();
    void sessionEndClosesAndSaves();
};

// Row one ends the session directly; row two first cancels a logout and checks that the program
// keeps running before ending it.
void tst_SessionEnd::sessionEndClosesAndSaves_data()
{
    QTest::addColumn<bool>("cancelFirst");
    QTest::newRow("the session ends") << false;
    QTest::newRow("a cancelled logout keeps the program, then the session ends") << true;
}

void tst_SessionEnd::sessionEndClosesAndSaves()
{
    QFETCH(bool, cancelFirst);
    // Without DISPLAY the xcb platform cannot start, so the test is skipped rather than failed.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The copy sits in the temporary folder next to the settings file written below, and the final
    // check reads that same file.
    const QString copy = dir.filePath(QStringLiteral("kestrava"));
    QVERIFY(QFile::copy(QStringLiteral(KESTRAVA_EXECUTABLE), copy));
    QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner));
    QFile ini(dir.filePath(QStringLiteral("Kestrava.Ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Seeds a loan of 123456 and Run=1. The last check expects that loan together with defaults
    // the seed lacks, showing that read values and defaults are both written.
    ini.write("[LastValues]\nLoan=123456\n[GeneralValues]\nRun=1\n");
    ini.close();
    // Owner-only folders for the runtime, temporary and config paths, as Qt expects of a runtime
    // folder, so the child touches nothing outside this test's folder.
    for (const char* sub : {"runtime", "tmp", "config"}) {
        QVERIFY(QDir(dir.path()).mkdir(QLatin1String(sub)));
        QVERIFY(QFile::setPermissions(dir.filePath(QLatin1String(sub)),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner));
    }

    SessionManager manager;
    QVERIFY(manager.listen());

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // xcb makes the program use the real X server, so it connects to the session manager named by
    // SESSION_MANAGER.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("SESSION_MANAGER"), QString::fromLatin1(manager.address()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(copy, {});
    QVERIFY(program.waitForStarted(30000));

    // Registered with the session and its window made.
    QDeadlineTimer deadline(60000);
    // Any file that appears under the private runtime folder is taken as the sign that the window
    // exists.
    auto windowMade = [&] {
        return QDirIterator(dir.filePath(QStringLiteral("runtime")), QDir::Files,
                            QDirIterator::Subdirectories)
            .hasNext();
    };
    while (!deadline.hasExpired() && !(manager.registered && windowMade()) &&
           program.state() == QProcess::Running) {
        manager.process(20);
        // waitForFinished(0) lets QProcess notice an exit without an event loop, so the state
        // check in the loop condition can end the wait early.
        program.waitForFinished(0);
    }
    QVERIFY(manager.registered);
    QVERIFY(windowMade());

    if (cancelFirst) {
        // Asked to save for a logout that the user then cancels: the program runs on.
        manager.endSession();
        // Each phase gets its own 60 seconds from the same timer.
        deadline.setRemainingTime(60000);
        while (!deadline.hasExpired() && !manager.saveDone && program.state() == QProcess::Running)
            manager.process(20);
        QVERIFY(manager.saveDone);
        // saveDone is cleared after the cancel so the final phase waits for a new save reply
        // instead of reusing this one.
        manager.cancelShutdown();
        manager.saveDone = false;
        // Gives the program about half a second (25 × 20 ms) to quit, which it must not do after a
        // cancel.
        for (int i = 0; i < 25; ++i) {
            manager.process(20);
            program.waitForFinished(0);
        }
        QCOMPARE(program.state(), QProcess::Running);
    }

    // The session ends: save yourself, then die.
    manager.endSession();
    // Die is sent once, only after the save reply, and not at all if the client already closed the
    // connection itself.
    bool dieSent = false;
    deadline.setRemainingTime(60000);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        manager.process(20);
        if (manager.saveDone && !dieSent && !manager.closed) {
            manager.die();
            dieSent = true;
        }
        program.waitForFinished(0);
    }
    // The loop can also end on its deadline, so one last bounded wait decides the exit status.
    if (program.state() != QProcess::NotRunning)
        QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    // Written into the file it read, whatever the case of its name.
    QFile written(dir.filePath(QStringLiteral("Kestrava.Ini")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    // Loan comes from the seeded file; Interest and Frequency2 were not in it, so they can only be
    // written defaults.
    for (const char* line : {"Loan=123456", "Interest=8.75", "Frequency2=Monthly 12", "Run=1"})
        QVERIFY2(text.contains(QLatin1String(line)), line);
}

int main(int argc, char* argv[])
{
    // The Application is built before the test object and given a title before any test runs.
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_SessionEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SessionEnd.moc"
