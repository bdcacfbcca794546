/*
 * Tests HttpCli against local TestHttpServer instances, each of which answers paths with scripted
 * TestResponse values and records the requests it receives. The helper run drives one GET to
 * completion in a nested event loop and copies what the client reports (error code, status,
 * reason, counters, written body) into an Outcome, so most tests compare a single value.
 * Table-driven cases pair a _data function that builds rows with a test that fetches them.
 * initTestCase installs the built-in network code and a fixed locale before any case runs, and
 * several cases reuse one client across requests to check that state carries over or is cleared.
 */
#include "TestHttpServer.h"
#include "platform/Exceptions.h"
#include "platform/HttpCli.h"
#include "platform/QtHttpNetwork.h"

#include <QBuffer>
#include <QEventLoop>
#include <QTcpServer>
#include <QtTest>

// Lets QTest columns and QFETCH hold TestResponse values; responses_data needs it for its first
// column.
Q_DECLARE_METATYPE(TestResponse)

namespace {

// What one request left behind, read from the client only after the event loop has ended.
struct Outcome
{
    // Stays false when the 60 s guard, not OnRequestDone, ended the loop, so a test can tell a
    // hang from a failure.
    bool done = false;
    // The error code OnRequestDone carried; 0 means success.
    quint16 error = 0;
    int status = 0;
    QString reason;
    QByteArray body;
    // The client's contentLength; rows whose answer carries no length (chunked, until close)
    // expect 0 here.
    qint64 announced = 0;
    // The client's rcvdCount, which responses compares with the bytes actually in the stream.
    qint64 received = 0;
    // Number of OnDocData signals during the run.
    int pieces = 0;
};

// Runs one request to its end. The wait is bounded only so that a broken client cannot hang the
// suite; no test depends on how long a request takes.
Outcome run(HttpCli& client, const QString& url)
{
    Outcome out;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The buffer must be set before getAsync, since every body byte goes to it as it arrives.
    client.setRcvdStream(&buffer);
    client.setURL(url);
    QEventLoop loop;
    // Both handlers capture locals by reference and use the loop as context; they are removed
    // again before run returns, so a client reused for another run never reaches this run's
    // Outcome.
    auto pieces = QObject::connect(&client, &HttpCli::OnDocData, &loop, [&] { ++out.pieces; });
    auto done = QObject::connect(&client, &HttpCli::OnRequestDone, &loop,
                                 [&](HttpCli::RequestType, quint16 error) {
                                     out.done = true;
                                     out.error = error;
                                     loop.quit();
                                 });
    client.getAsync();
    // Started after getAsync; it only ends a run that never finishes, leaving out.done false.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(pieces);
    QObject::disconnect(done);
    // Detached before the buffer goes out of scope, so the client keeps no pointer to a destroyed
    // device.
    client.setRcvdStream(nullptr);
    out.status = client.statusCode();
    out.reason = client.reasonPhrase();
    // data() returns everything written regardless of the buffer's position.
    out.body = buffer.data();
    out.announced = client.contentLength();
    out.received = client.rcvdCount();
    return out;
}

// Byte i is 'a' + i % 26, except that each byte with i % 64 == 63 is a newline: i = 0 gives 'a', i
// = 25 'z', i = 26 'a', i = 63 '\n'. Any prefix equals a shorter call, so generatedBody(2000) is
// the first 2000 bytes of generatedBody(4000); rows also compare TestResponse::generated output
// with it, so both must yield the same bytes.
QByteArray generatedBody(qint64 size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        body[i] = i % 64 == 63 ? '\n' : char('a' + i % 26);
    return body;
}

// A page sent with chunked framing, so it carries no length and the client is expected to report 0
// as announced.
TestResponse chunked(const QByteArray& body)
{
    TestResponse r = TestResponse::page(body);
    r.framing = TestResponse::Framing::Chunked;
    return r;
}

} // namespace

class tst_HttpCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void responses_data();
    void responses();
    void bodyArrivesInPiecesWrittenFirst();
    void relocations_data();
    void relocations();
    void relocationLimit_data();
    void relocationLimit();
    void secureAddressAndNoDowngrade();
    void timeouts_data();
    void timeouts();
    void deadlineSpansRequestsAndRelocations();
    void contentTypeOfTheAnswer();
    void connectionRefused();
    void abortEndsAtOnce();
    void secondRequestWhileOneRuns();
    void refusedRequestsEndLater_data();
    void refusedRequestsEndLater();
    void throughProxy();
    void sendsNoCookieOrCompression();
    void unwritableStream();
};

void tst_HttpCli::initTestCase()
{
    // Fixes the default locale; the rows compare reason texts, some exactly.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Needed by secureAddressAndNoDowngrade, whose Tls server must be accepted by the client.
    TestHttpServer::trustTestCertificate();
    // The network code built in; tst_NetworkModule loads it as the program does.
    HttpCli::setNetworkBuiltIn(&kestravaNewHttpNetwork);
}

void tst_HttpCli::responses_data()
{
    QTest::addColumn<TestResponse>("response");
    QTest::addColumn<qint64>("maxBody");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("status");
    // Rows with error 0 must match it exactly; failure rows only need to contain it.
    QTest::addColumn<QString>("reason"); // the reason text, or a part of it for failures
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("announced");

    // 23 bytes (6 + 8 + 7 + 2), which is the announced length of the first row.
    const QByteArray page = "<html>Kestrava</html>\r\n";
    const qint64 mib = 1024 * 1024;
    // A maxBody of 0 is used in every row that sets no limit.
    QTest::newRow("page with a length")
        << TestResponse::page(page) << qint64(0) << 0 << 200 << "OK" << page << qint64(page.size());
    QTest::newRow("chunked page") << chunked(page) << qint64(0) << 0 << 200 << "OK" << page
                                  << qint64(0);
    TestResponse untilClose = TestResponse::page(page);
    untilClose.framing = TestResponse::Framing::UntilClose;
    QTest::newRow("page without length")
        << untilClose << qint64(0) << 0 << 200 << "OK" << page << qint64(0);
    const TestResponse notFound = TestResponse::error(404, "Not Found Here");
    QTest::newRow("404 with its reason") << notFound << qint64(0) << 0 << 404 << "Not Found Here"
                                         << notFound.body << qint64(notFound.body.size());
    TestResponse noReason = TestResponse::error(404, "");
    // With an empty reason phrase the client is expected to supply "HTTP status 404" itself.
    QTest::newRow("404 without reason") << noReason << qint64(0) << 0 << 404 << "HTTP status 404"
                                        << noReason.body << qint64(noReason.body.size());
    TestResponse dropped = TestResponse::page(generatedBody(4000));
    dropped.mode = TestResponse::Mode::DropMidBody;
    // The server stops after 2000 of 4000 bytes: the client reports BodyCut with 502, keeps the
    // 2000 bytes it got and still reports the announced 4000.
    QTest::newRow("connection dropped mid-body")
        << dropped << qint64(0) << int(HttpCli::BodyCut) << 502 << "closed after 2000 of 4000 bytes"
        << generatedBody(2000) << qint64(4000);
    TestResponse lying = TestResponse::page(page);
    lying.announcedLength = page.size() + 100;
    // Announces 123 bytes but sends 23, so the body ends early with BodyCut.
    QTest::newRow("length larger than the body")
        << lying << qint64(0) << int(HttpCli::BodyCut) << 502 << "closed after" << page
        << qint64(page.size() + 100);
    // 1048576 bytes with a limit of 1048576 pass: the limit itself is allowed.
    QTest::newRow("exactly the limit")
        << TestResponse::generated(mib) << mib << 0 << 200 << "OK" << generatedBody(mib) << mib;
    // One byte over, announced up front; the announced length is still reported although the
    // answer is refused.
    QTest::newRow("announced beyond the limit")
        << TestResponse::generated(mib + 1) << mib << int(HttpCli::BodyTooLarge) << 502
        << "larger than 1 MiB" << QByteArray() << mib + 1;
    TestResponse unannounced = TestResponse::generated(3 * mib);
    unannounced.framing = TestResponse::Framing::Chunked;
    // 3 MiB with no length, so the limit can only be hit while reading; the body column is not
    // used for BodyTooLarge rows.
    QTest::newRow("unannounced beyond the limit")
        << unannounced << mib << int(HttpCli::BodyTooLarge) << 502 << "larger than 1 MiB"
        << QByteArray() << qint64(0);
    TestResponse understated = TestResponse::generated(3 * mib);
    understated.framing = TestResponse::Framing::UntilClose;
    QTest::newRow("no length, beyond the limit")
        << understated << mib << int(HttpCli::BodyTooLarge) << 502 << "larger than 1 MiB"
        << QByteArray() << qint64(0);
}

void tst_HttpCli::responses()
{
    QFETCH(TestResponse, response);
    QFETCH(qint64, maxBody);
    QFETCH(int, error);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QFETCH(QByteArray, body);
    QFETCH(qint64, announced);

    TestHttpServer server;
    server.setResponse("/page", response);
    HttpCli client;
    client.setMaxBodySize(maxBody);
    const Outcome out = run(client, server.url("/page"));
    QVERIFY(out.done);
    QCOMPARE(int(out.error), error);
    QCOMPARE(out.status, status);
    // Success reasons are compared whole; failure reasons hold variable parts such as byte counts,
    // so only a part is checked.
    if (error == 0)
        QCOMPARE(out.reason, reason);
    else
        QVERIFY2(out.reason.contains(reason), qPrintable(out.reason));
    // When the limit was hit, how much arrived before the refusal may vary; it must only stay
    // within the limit and match the count.
    if (error == int(HttpCli::BodyTooLarge)) {
        // Nothing beyond the limit reaches the stream.
        QVERIFY(out.received <= maxBody);
        QCOMPARE(out.body.size(), out.received);
    } else {
        QCOMPARE(out.body, body);
    }
    QCOMPARE(out.announced, announced);
    // Holds for every row: the count never runs ahead of or behind what the stream holds.
    QCOMPARE(out.received, qint64(out.body.size()));
    QVERIFY(!client.busy());
}

// pieces > 1 proves a 4 MiB body is not delivered in one signal; inStep stays true only if at
// every signal the buffer already holds rcvdCount bytes, the piece is not empty and the announced
// length is known.
void tst_HttpCli::bodyArrivesInPiecesWrittenFirst()
{
    // A body of some megabytes is passed on piece by piece, each piece in the stream before the
    // signal tells of it.
    TestHttpServer server;
    server.setResponse("/big", TestResponse::generated(4 * 1024 * 1024));
    HttpCli client;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    client.setRcvdStream(&buffer);
    client.setURL(server.url("/big"));
    int pieces = 0;
    bool inStep = true;
    connect(&client, &HttpCli::OnDocData, this, [&](const QByteArray& piece) {
        ++pieces;
        inStep = inStep && buffer.size() == client.rcvdCount() && piece.size() > 0 &&
                 client.contentLength() == 4 * 1024 * 1024;
    });
    QSignalSpy done(&client, &HttpCli::OnRequestDone);
    client.getAsync();
    QVERIFY(done.wait(60000));
    QCOMPARE(done.first().at(1).value<quint16>(), quint16(0));
    QVERIFY(pieces > 1);
    QVERIFY(inStep);
    QCOMPARE(buffer.data(), generatedBody(4 * 1024 * 1024));
}

void tst_HttpCli::relocations_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("absolute");

    // Five statuses, each with an absolute and a relative Location, give ten rows.
    for (int status : {301, 302, 303, 307, 308}) {
        QTest::addRow("%d absolute", status) << status << true;
        QTest::addRow("%d relative", status) << status << false;
    }
}

void tst_HttpCli::relocations()
{
    QFETCH(int, status);
    QFETCH(bool, absolute);
    TestHttpServer server;
    // A relative target must be resolved against the address of /old.
    const QByteArray target = absolute ? server.url("/new").toLatin1() : QByteArray("/new");
    server.setResponse("/old", TestResponse::relocation(status, target));
    server.setResponse("/new", TestResponse::page("moved here"));
    HttpCli client;
    const Outcome out = run(client, server.url("/old"));
    QCOMPARE(int(out.error), 0);
    QCOMPARE(out.status, 200);
    QCOMPARE(out.body, QByteArray("moved here"));
    QCOMPARE(client.currentUrl(), QUrl(server.url("/new")));
    // One request for /old and one for /new.
    QCOMPARE(server.requestCount(), 2);
}

void tst_HttpCli::relocationLimit_data()
{
    QTest::addColumn<int>("relocations");
    QTest::addColumn<int>("error");

    QTest::newRow("ten followed") << 10 << 0;
    QTest::newRow("eleventh refused") << 11 << int(HttpCli::TooManyRelocations);
    // -1 selects a ring of two paths pointing at each other, which only the count stops.
    QTest::newRow("ring refused") << -1 << int(HttpCli::TooManyRelocations);
}

void tst_HttpCli::relocationLimit()
{
    QFETCH(int, relocations);
    QFETCH(int, error);
    TestHttpServer server;
    if (relocations < 0) {
        server.setResponse("/0", TestResponse::relocation(302, "/1"));
        server.setResponse("/1", TestResponse::relocation(302, "/0"));
    } else {
        // Builds /0 -> /1 -> ... -> /n followed by a page at /n: n relocations and n + 1 requests.
        for (int i = 0; i < relocations; ++i)
            server.setResponse("/" + QByteArray::number(i),
                               TestResponse::relocation(302, "/" + QByteArray::number(i + 1)));
        server.setResponse("/" + QByteArray::number(relocations), TestResponse::page("end"));
    }
    HttpCli client;
    const Outcome out = run(client, server.url("/0"));
    QCOMPARE(int(out.error), error);
    if (error == 0) {
        QCOMPARE(out.body, QByteArray("end"));
        // Ten relocations plus the final page make 11 requests.
        QCOMPARE(server.requestCount(), 11);
    } else {
        QCOMPARE(out.status, 502);
        QVERIFY2(out.reason.contains("More than 10 relocations"), qPrintable(out.reason));
        // With 11 relocations, /0 to /10 are requested and /10's move to /11 is refused; the ring
        // also stops after 11 requests, having followed ten moves.
        QCOMPARE(server.requestCount(), 11); // the eleventh relocation is not followed
    }
}

void tst_HttpCli::secureAddressAndNoDowngrade()
{
    TestHttpServer secure(TestHttpServer::Transport::Tls);
    TestHttpServer plain;
    secure.setResponse("/page", TestResponse::page("secret"));
    secure.setResponse("/up", TestResponse::relocation(302, secure.url("/page").toLatin1()));
    secure.setResponse("/down", TestResponse::relocation(302, plain.url("/page").toLatin1()));
    plain.setResponse("/page", TestResponse::page("plain"));
    plain.setResponse("/up", TestResponse::relocation(301, secure.url("/page").toLatin1()));

    HttpCli client;
    Outcome out = run(client, secure.url("/page"));
    QCOMPARE(int(out.error), 0);
    QCOMPARE(out.body, QByteArray("secret"));

    // A move from plain http to https is followed.
    out = run(client, plain.url("/up"));
    QCOMPARE(int(out.error), 0);
    QCOMPARE(out.body, QByteArray("secret"));

    // The same client then refuses a move from https back to plain http.
    out = run(client, secure.url("/down"));
    QCOMPARE(int(out.error), int(HttpCli::InsecureRelocation));
    QCOMPARE(out.status, 502);
    QVERIFY(out.body.isEmpty());
    // The refused move never reaches the plain server; its single request is the /up above.
    QCOMPARE(plain.requests().size(), 1); // only the relocation to https above
}

void tst_HttpCli::timeouts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reason");

    // Stall sends nothing, so the 300 ms idle limit ends the request.
    QTest::newRow("stall hits the idle limit")
        << int(TestResponse::Mode::Stall) << "nothing received from 127.0.0.1";
    // Trickle sends a piece every 20 ms, which keeps the idle limit from firing; at one byte per
    // piece, 1000 bytes would take 20 s, far past the 600 ms total.
    QTest::newRow("trickle hits the total limit")
        << int(TestResponse::Mode::Trickle) << "did not end within 600 ms";
}

void tst_HttpCli::timeouts()
{
    QFETCH(int, mode);
    QFETCH(QString, reason);
    TestHttpServer server;
    TestResponse response = TestResponse::page(QByteArray(1000, 'x'));
    response.mode = TestResponse::Mode(mode);
    response.trickleIntervalMs = 20;
    server.setResponse("/slow", response);
    HttpCli client;
    client.setIdleTimeout(300);
    client.setTotalTimeout(600);
    const Outcome out = run(client, server.url("/slow"));
    QVERIFY(out.done);
    QCOMPARE(int(out.error), int(HttpCli::TimedOut));
    QCOMPARE(out.status, 504);
    QVERIFY2(out.reason.startsWith("Timed out") && out.reason.contains(reason),
             qPrintable(out.reason));
    QVERIFY(!client.busy());
}

// Each /late answer waits 400 ms and each /move waits 400 ms before moving to /late, so a /move
// run takes about 800 ms. After 400 + 3 × 800 = 2800 ms the fourth /move run crosses the 3000 ms
// deadline, hence runs <= 4 and at least 2900 ms elapsed; the 5000 ms idle and 10000 ms total
// limits are never reached, so the timeout and its exact reason come from the deadline.
void tst_HttpCli::deadlineSpansRequestsAndRelocations()
{
    // Each answer comes well inside the limits of a request; the deadline bounds them together.
    TestHttpServer server;
    TestResponse late = TestResponse::page("late");
    late.delayMs = 400;
    TestResponse lateMove = TestResponse::relocation(302, "/late");
    lateMove.delayMs = 400;
    server.setResponse("/late", late);
    server.setResponse("/move", lateMove);
    HttpCli client;
    client.setIdleTimeout(5000);
    client.setTotalTimeout(10000);
    const QString reason = QStringLiteral("Timed out: the run did not end in time");
    QElapsedTimer clock;
    clock.start();
    client.setDeadline(QDeadlineTimer(3000), reason);

    Outcome out = run(client, server.url("/late"));
    QCOMPARE(int(out.error), 0);
    QCOMPARE(out.body, QByteArray("late"));
    // Relocated answers of 800 ms each until the deadline passes during one of them.
    int runs = 0;
    // The bound of ten keeps the loop finite if the deadline never fires.
    while (out.error == 0 && runs < 10) {
        out = run(client, server.url("/move"));
        ++runs;
    }
    QCOMPARE(int(out.error), int(HttpCli::TimedOut));
    QCOMPARE(out.status, 504);
    QCOMPARE(out.reason, reason);
    QVERIFY(clock.elapsed() >= 2900);
    QVERIFY(runs <= 4);
    QVERIFY(!client.busy());

    // A request started after the deadline ends at once, later, with the same reason.
    QSignalSpy done(&client, &HttpCli::OnRequestDone);
    client.setURL(server.url("/after"));
    client.getAsync();
    // Nothing is signalled inside getAsync; the end is delivered from the event loop.
    QCOMPARE(done.size(), 0);
    QVERIFY(done.wait(5000));
    QCOMPARE(client.reasonPhrase(), reason);

    // Forever lifts it.
    client.setDeadline(QDeadlineTimer(QDeadlineTimer::Forever), QString());
    out = run(client, server.url("/move"));
    QCOMPARE(int(out.error), 0);
    QCOMPARE(out.body, QByteArray("late"));
    // A request refused by the passed deadline must not have reached the server.
    for (const TestRequest& request : server.requests())
        QVERIFY(request.target != "/after");
}

void tst_HttpCli::contentTypeOfTheAnswer()
{
    TestHttpServer server;
    // The body is Latin-1 bytes, matching the declared charset.
    TestResponse typed = TestResponse::page("Caf\xe9");
    typed.headers.append(
        std::pair<QByteArray, QByteArray>("Content-Type", "text/plain; charset=ISO-8859-1"));
    server.setResponse("/typed", typed);
    server.setResponse("/moved", TestResponse::relocation(302, "/typed"));
    HttpCli client;
    run(client, server.url("/moved"));
    // The answer's own, not the relocation's.
    QCOMPARE(client.contentType(), QByteArray("text/plain; charset=ISO-8859-1"));

    // An ftp address is refused, and the content type left by the previous answer must not survive
    // it.
    client.setURL(QStringLiteral("ftp://127.0.0.1/"));
    run(client, QStringLiteral("ftp://127.0.0.1/"));
    QCOMPARE(client.contentType(), QByteArray());
}

void tst_HttpCli::connectionRefused()
{
    // The port is taken by a listener that is closed at the end of the block, so nothing listens
    // on it when the client connects.
    quint16 port = 0;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    HttpCli client;
    const Outcome out = run(client, QStringLiteral("http://127.0.0.1:%1/").arg(port));
    QCOMPARE(int(out.error), int(HttpCli::ConnectionRefused));
    QCOMPARE(out.status, 502);
    QCOMPARE(out.reason, QStringLiteral("Connection refused by 127.0.0.1:%1").arg(port));
}

void tst_HttpCli::abortEndsAtOnce()
{
    TestHttpServer server;
    TestResponse response = TestResponse::page(QByteArray(1000, 'x'));
    response.mode = TestResponse::Mode::Trickle;
    // Ten milliseconds between one-byte pieces leaves time to abort long before the 1000 bytes are
    // done.
    response.trickleIntervalMs = 10;
    server.setResponse("/slow", response);
    HttpCli client;
    client.setURL(server.url("/slow"));
    QSignalSpy done(&client, &HttpCli::OnRequestDone);
    // Abort from inside the data handler, as a Cancel button between two pieces would. On a
    // busy machine two of the server's one-byte pieces may arrive as one.
    qint64 atAbort = -1;
    connect(&client, &HttpCli::OnDocData, this, [&] {
        // atAbort < 0 makes the abort happen once even if more signals come.
        if (client.rcvdCount() >= 3 && atAbort < 0) {
            atAbort = client.rcvdCount();
            client.abort();
        }
    });
    client.getAsync();
    QVERIFY(done.wait(60000));
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().at(1).value<quint16>(), quint16(HttpCli::Aborted));
    QCOMPARE(client.statusCode(), 499);
    QCOMPARE(client.reasonPhrase(), QStringLiteral("Request aborted"));
    QVERIFY(atAbort >= 3 && atAbort < 1000);
    // Nothing may be counted after abort, even if more bytes were already on their way.
    QCOMPARE(client.rcvdCount(), atAbort); // nothing counted after the abort
    QVERIFY(!client.busy());
    // Aborting with nothing running must not emit a second OnRequestDone; the wait gives a late
    // signal time to show.
    client.abort(); // nothing runs: nothing happens
    QTest::qWait(50);
    QCOMPARE(done.size(), 1);
}

void tst_HttpCli::secondRequestWhileOneRuns()
{
    TestHttpServer server;
    server.setResponse("/page", TestResponse::page("first"));
    HttpCli client;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    client.setRcvdStream(&buffer);
    client.setURL(server.url("/page"));
    QSignalSpy done(&client, &HttpCli::OnRequestDone);
    client.getAsync();
    // A second start while one runs throws, and the first request goes on unharmed.
    QVERIFY_THROWS_EXCEPTION(EHttpException, client.getAsync());
    QVERIFY(done.wait(60000));
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().at(1).value<quint16>(), quint16(0));
    QCOMPARE(buffer.data(), QByteArray("first"));
    QCOMPARE(server.requestCount(), 1);
}

void tst_HttpCli::refusedRequestsEndLater_data()
{
    QTest::addColumn<QString>("url");
    // The proxy host is set only when this column is not empty.
    QTest::addColumn<QString>("proxyPort"); // empty: no proxy
    QTest::addColumn<QString>("reason");

    QTest::newRow("ftp address") << "ftp://127.0.0.1/file"
                                 << ""
                                 << "Not an http or https address: \"ftp://127.0.0.1/file\"";
    QTest::newRow("no address") << ""
                                << ""
                                << "Not an http or https address: \"\"";
    QTest::newRow("no host") << "http://"
                             << ""
                             << "Not an http or https address: \"http://\"";
    QTest::newRow("proxy port 0") << "http://127.0.0.1/"
                                  << "0"
                                  << "Invalid proxy port \"0\"";
    QTest::newRow("proxy port text") << "http://127.0.0.1/"
                                     << "eighty"
                                     << "Invalid proxy port \"eighty\"";
    // Proxy ports must be numbers from 1 to 65535; 0, text and 65536 are refused.
    QTest::newRow("proxy port too large") << "http://127.0.0.1/"
                                          << "65536"
                                          << "Invalid proxy port \"65536\"";
}

void tst_HttpCli::refusedRequestsEndLater()
{
    QFETCH(QString, url);
    QFETCH(QString, proxyPort);
    QFETCH(QString, reason);
    HttpCli client;
    if (!proxyPort.isEmpty()) {
        client.setProxy(QStringLiteral("127.0.0.1"));
        client.setProxyPort(proxyPort);
    }
    client.setURL(url);
    QSignalSpy done(&client, &HttpCli::OnRequestDone);
    client.getAsync();
    // Refused requests still end through the event loop, so a caller that connects after getAsync
    // still gets OnRequestDone; the client stays busy until then.
    QCOMPARE(done.size(), 0); // whoever waits is not yet in place
    QVERIFY(client.busy());
    QVERIFY(done.wait(60000));
    QCOMPARE(done.first().at(1).value<quint16>(), quint16(HttpCli::InvalidRequest));
    QCOMPARE(client.statusCode(), 400);
    QCOMPARE(client.reasonPhrase(), reason);
}

void tst_HttpCli::throughProxy()
{
    TestHttpServer proxy;
    // Through a proxy the request target is the whole address, so the proxy server's response is
    // keyed by it and no connection to that host is made.
    proxy.setResponse("http://www.quorvane.com/kestrava.htm?ref=x", TestResponse::page("proxied"));
    HttpCli client;
    client.setProxy(QStringLiteral("127.0.0.1"));
    client.setProxyPort(QString::number(proxy.port()));
    Outcome out = run(client, QStringLiteral("http://www.quorvane.com/kestrava.htm?ref=x"));
    QCOMPARE(int(out.error), 0);
    QCOMPARE(out.body, QByteArray("proxied"));
    QCOMPARE(proxy.requests().value(0).target,
             QByteArray("http://www.quorvane.com/kestrava.htm?ref=x"));

    // Clearing the proxy goes straight to the address again.
    TestHttpServer direct;
    direct.setResponse("/page", TestResponse::page("direct"));
    // An empty proxy host clears the proxy; the direct server then sees the short path target and
    // the proxy gets no second request.
    client.setProxy(QString());
    out = run(client, direct.url("/page"));
    QCOMPARE(out.body, QByteArray("direct"));
    QCOMPARE(proxy.requestCount(), 1);
    QCOMPARE(direct.requests().value(0).target, QByteArray("/page"));
}

void tst_HttpCli::sendsNoCookieOrCompression()
{
    TestHttpServer server;
    TestResponse first = TestResponse::page("one");
    // The first answer sets a cookie, which the second request must not carry back.
    first.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "session=abc; Path=/"));
    server.setResponse("/one", first);
    server.setResponse("/two", TestResponse::page("two"));
    HttpCli client;
    run(client, server.url("/one"));
    run(client, server.url("/two"));
    const QList<TestRequest> requests = server.requests();
    QCOMPARE(requests.size(), 2);
    for (const TestRequest& request : requests) {
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.version, QByteArray("HTTP/1.1"));
        QCOMPARE(request.header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
        QVERIFY(request.header("Cookie").isEmpty());
        QVERIFY(request.header("Authorization").isEmpty());
        QVERIFY(request.header("Cache-Control").isEmpty());
        // Each request asks for the body without compression.
        QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));
    }
}

void tst_HttpCli::unwritableStream()
{
    TestHttpServer server;
    server.setResponse("/page", TestResponse::page("data"));
    HttpCli client;
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    client.setRcvdStream(&readOnly);
    client.setURL(server.url("/page"));
    // Declared before the request so the expected write warning from the read-only buffer does not
    // count as an unexpected message.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QSignalSpy done(&client, &HttpCli::OnRequestDone);
    client.getAsync();
    QVERIFY(done.wait(60000));
    // A failed write ends the request with StreamFailed and status 502.
    QCOMPARE(done.first().at(1).value<quint16>(), quint16(HttpCli::StreamFailed));
    QCOMPARE(client.statusCode(), 502);
    QVERIFY(client.reasonPhrase().startsWith("The received data could not be written"));
}

// Runs the suite without a GUI application object; none of these cases needs widgets.
QTEST_GUILESS_MAIN(tst_HttpCli)
#include "tst_HttpCli.moc"
