#include "MappedModule.h"
#include "TestHttpServer.h"
#include "platform/Application.h"
#include "platform/HttpCli.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The HTTP client's network code as the program gets it: loaded from its module with the first
// request. This suite has no copy of that code; the module takes the program's code from this
// executable.
class tst_NetworkModule : public QObject
{
    Q_OBJECT

private slots:
    void missingModuleEndsTheRequest();
    void firstRequestLoadsTheModule();
};

void tst_NetworkModule::missingModuleEndsTheRequest()
{
    // Runs first: the module is not loaded yet.
    QTemporaryDir empty;
    HttpCli::setNetworkFolders({empty.path()});
    TestHttpServer server;
    server.setResponse("/page", TestResponse::page("never read"));
    HttpCli client;
    client.setURL(server.url("/page"));
    QSignalSpy done(&client, &HttpCli::OnRequestDone);
    client.getAsync();
    QCOMPARE(done.size(), 0); // ends through the event loop, as every refused request does
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().at(1).value<quint16>(), quint16(HttpCli::NetworkFailed));
    QCOMPARE(client.statusCode(), HttpCli::statusFailed);
    QVERIFY2(client.reasonPhrase().startsWith(
                 QStringLiteral("No request can be sent: its part of the program "
                                "(kestrava_network.so) could not be loaded.")),
             qPrintable(client.reasonPhrase()));
    QVERIFY2(client.reasonPhrase().contains(
                 QDir(empty.path()).filePath(HttpCli::networkModuleFileName())),
             qPrintable(client.reasonPhrase()));
    QVERIFY(!isMappedIntoThisProcess(HttpCli::networkModuleFileName()));
    QCOMPARE(server.requests().size(), 0);
    HttpCli::setNetworkFolders({});
}

void tst_NetworkModule::firstRequestLoadsTheModule()
{
    HttpCli::setNetworkFolders({QStringLiteral(KESTRAVA_MODULE_FOLDER)});
    TestHttpServer server;
    server.setResponse("/page", TestResponse::page("the page"));
    HttpCli client;
    QVERIFY(
        !isMappedIntoThisProcess(HttpCli::networkModuleFileName())); // a client alone loads nothing
    QBuffer body;
    QVERIFY(body.open(QIODevice::WriteOnly));
    client.setRcvdStream(&body);
    client.setURL(server.url("/page"));
    QSignalSpy done(&client, &HttpCli::OnRequestDone);
    client.getAsync();
    QVERIFY(done.wait(10000));
    QVERIFY(isMappedIntoThisProcess(HttpCli::networkModuleFileName()));
    QCOMPARE(done.first().at(1).value<quint16>(), quint16(HttpCli::NoError));
    QCOMPARE(client.statusCode(), 200);
    QCOMPARE(body.data(), QByteArray("the page"));
    HttpCli::setNetworkFolders({});
}

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_NetworkModule test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_NetworkModule.moc"
