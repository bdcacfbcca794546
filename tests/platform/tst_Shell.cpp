/*
 * Tests Shell, which turns a target text and an argument line into an address, a document or a
 * program, and then opens or starts it. Opens of addresses and documents are checked through
 * FakeOpener, whose log gives each call's argument and process id. UrlRecorder takes the
 * QDesktopServices handlers, so a fallback to the desktop services can be seen without anything
 * opening. init installs the recorder for five schemes before each test and cleanup removes it,
 * and most tests end by checking that the recorder stayed empty. Files are written into temporary
 * folders, some with the owner's execute permission.
 */
#include "FakeOpener.h"
#include "platform/Application.h"
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Takes the addresses that QDesktopServices would hand to the desktop, so that no browser,
// mail program or viewer starts where no opener program is found.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Q_INVOKABLE lets QDesktopServices call this by the name "record" through the meta-object
    // system; addresses are appended in the order they arrive.
    Q_INVOKABLE void record(const QUrl& url) { urls.append(url); }
    QList<QUrl> urls;
};

// Writes the content, then adds owner execute on top of the existing permissions only when asked;
// returns false when the file cannot be opened or its permissions cannot be set.
bool writeFile(const QString& path, const QByteArray& content, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    file.close();
    if (executable)
        return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return true;
}

} // namespace

class tst_Shell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addresses_data();
    void addresses();
    void localFiles();
    void programsKnownByContent_data();
    void programsKnownByContent();
    void desktopOpensAddressesAndDocuments();
    void withoutOpenerProgramTheDesktopServicesOpen();
    void openerFailureIsReportedAfterwards_data();
    void openerFailureIsReportedAfterwards();
    void openerOutlivesTheProgram();
    void programStartsWithItsArguments();
    void programThatCannotStartFails();

private:
    UrlRecorder m_recorder;
};

void tst_Shell::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The same five schemes are unset in cleanup, so each handler stays in place for exactly one
    // test function.
    for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_recorder, "record");
    // Cleared so that each test sees only the addresses it caused itself.
    m_recorder.urls.clear();
}

void tst_Shell::cleanup()
{
    for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void tst_Shell::addresses_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("isAddress");
    QTest::addColumn<QString>("url");

    QTest::newRow("bare host and page get http")
        << "www.quorvane.com/index.htm?ref=ksv1200Free" << true
        << "http://www.quorvane.com/index.htm?ref=ksv1200Free";
    QTest::newRow("page tag runs on in the query")
        << "http://www.quorvane.com/amortizer.htm?ref=ksv1200FreeAboutAmortizer" << true
        << "http://www.quorvane.com/amortizer.htm?ref=ksv1200FreeAboutAmortizer";
    QTest::newRow("https kept") << "https://example.org/a?b=c" << true
                                << "https://example.org/a?b=c";
    QTest::newRow("mailto kept") << "mailto:ksv1200Free.Suggest@quorvane.com" << true
                                 << "mailto:ksv1200Free.Suggest@quorvane.com";
    // An @ in the host part makes a mail address, while the next row's @ comes after a slash in
    // the path, so that text stays a web address with http in front.
    QTest::newRow("bare mail address gets mailto")
        << "ksv1200Free.Support@quorvane.com" << true << "mailto:ksv1200Free.Support@quorvane.com";
    QTest::newRow("at sign in a path stays a web address")
        << "www.example.org/people/@someone" << true << "http://www.example.org/people/@someone";
    // Empty and blank-only texts resolve to None with an empty URL, and openOnDesktop must return
    // false for them.
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("blanks only") << "   " << false << "";
}

void tst_Shell::addresses()
{
    QFETCH(QString, target);
    QFETCH(bool, isAddress);
    QFETCH(QString, url);
    const Shell::Target t = Shell::resolve(target);
    QCOMPARE(t.kind, isAddress ? Shell::TargetKind::Address : Shell::TargetKind::None);
    QCOMPARE(t.url.toString(QUrl::FullyEncoded), url);
    FakeOpener opener;
    QVERIFY(opener.isValid());
    // The opener runs as its own process, so QTRY_COMPARE polls for its call; with no call to wait
    // for, the other branch waits 50 ms and then checks that nothing was called.
    QCOMPARE(Shell::openOnDesktop(target, QString()), isAddress);
    if (isAddress) {
        QTRY_COMPARE(opener.calls().size(), 1);
        QCOMPARE(opener.calls().first().argument, url);
    } else {
        QTest::qWait(50);
        QVERIFY(opener.calls().isEmpty());
    }
    // An empty recorder shows that the opener program, not QDesktopServices, handled the address.
    QVERIFY(m_recorder.urls.isEmpty());
}

void tst_Shell::localFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString text = dir.filePath(QStringLiteral("readme.txt"));
    const QString program = dir.filePath(QStringLiteral("setup.sh"));
    QVERIFY(writeFile(text, "read me\n", false));
    QVERIFY(writeFile(program, "#!/bin/sh\n", true));

    // The argument line is ignored for a document.
    Shell::Target t = Shell::resolve(text, QStringLiteral("/ignored"));
    QCOMPARE(t.kind, Shell::TargetKind::Document);
    QCOMPARE(t.url, QUrl::fromLocalFile(text));

    t = Shell::resolve(dir.path());
    QCOMPARE(t.kind, Shell::TargetKind::Document);

    // The argument line is split like a command line: the quotes group the path with a blank into
    // one argument and are dropped, while its backslashes are kept.
    t = Shell::resolve(program, QStringLiteral("/S \"C:\\Program Files\\Kestrava\""));
    QCOMPARE(t.kind, Shell::TargetKind::Program);
    QCOMPARE(t.program, program);
    QCOMPARE(t.arguments, QStringList({"/S", "C:\\Program Files\\Kestrava"}));
}

void tst_Shell::programsKnownByContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executable"); // the permission before
    QTest::addColumn<bool>("program");

    // The literal is split so that \x7f ends before E, which would otherwise continue the hex
    // escape; the length 7 is given explicitly.
    const QByteArray elf("\x7f"
                         "ELF\x02\x01\x01",
                         7);
    QTest::newRow("script") << QByteArray("#!/bin/sh\nexit 0\n") << false << true;
    QTest::newRow("script, executable") << QByteArray("#!/bin/sh\nexit 0\n") << true << true;
    QTest::newRow("ELF binary") << elf << false << true;
    QTest::newRow("ELF binary, executable") << elf << true << true;
    QTest::newRow("text") << QByteArray("read me\n") << false << false;
    QTest::newRow("text, executable") << QByteArray("read me\n") << true << false;
    QTest::newRow("zipped file, executable") << QByteArray("PK\x03\x04") << true << false;
    // The explicit length 4 keeps the trailing zero byte, which a plain literal would cut off.
    QTest::newRow("Windows program") << QByteArray("MZ\x90\0", 4) << false << false;
    QTest::newRow("empty, executable") << QByteArray() << true << false;
}

void tst_Shell::programsKnownByContent()
{
    // A file is started on its own only when it is a program by its content and may be run;
    // making a download ready gives a program the permission for its owner and leaves
    // anything else alone.
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(bool, program);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("update"));
    QVERIFY(writeFile(path, content, executable));
    const QFileDevice::Permissions before = QFile::permissions(path);

    // isProgramFile goes by content alone, but resolve gives Program only when the file can also
    // already be run.
    QCOMPARE(Shell::isProgramFile(path), program);
    QCOMPARE(Shell::resolve(path, QStringLiteral("/S")).kind,
             program && executable ? Shell::TargetKind::Program : Shell::TargetKind::Document);

    // Returns true for every row, even for files that are not programs; ExeUser is expected with
    // ExeOwner because the test's own user owns the file.
    QVERIFY(Shell::makeProgramExecutable(path));
    const QFileDevice::Permissions after = QFile::permissions(path);
    QCOMPARE(after, program ? before | QFileDevice::ExeOwner | QFileDevice::ExeUser : before);
    const Shell::Target t = Shell::resolve(path, QStringLiteral("/S"));
    QCOMPARE(t.kind, program ? Shell::TargetKind::Program : Shell::TargetKind::Document);
    if (program)
        QCOMPARE(t.arguments, QStringList{"/S"});
}

void tst_Shell::desktopOpensAddressesAndDocuments()
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("readme.txt"));
    QVERIFY(writeFile(text, "read me\n", false));
    FakeOpener opener;
    QVERIFY(opener.isValid());
    QVERIFY(Shell::openOnDesktop(QStringLiteral("www.quorvane.com/kestrava.htm?ref=ksv1200Free"),
                                 QString()));
    // Waiting before the second open keeps the log in a fixed order, with the address at index 0
    // and the document at index 1.
    QTRY_COMPARE(opener.calls().size(), 1); // one after the other
    QVERIFY(Shell::openOnDesktop(text, QString()));
    QTRY_COMPARE(opener.calls().size(), 2);
    QCOMPARE(opener.calls().at(0).argument,
             QStringLiteral("http://www.quorvane.com/kestrava.htm?ref=ksv1200Free"));
    // Compared as URLs rather than as text, so only what the file URL points to counts.
    QCOMPARE(QUrl(opener.calls().at(1).argument), QUrl::fromLocalFile(text));
    QVERIFY(m_recorder.urls.isEmpty());
}

void tst_Shell::withoutOpenerProgramTheDesktopServicesOpen()
{
    QTemporaryDir emptyFolder;
    QVERIFY(emptyFolder.isValid());
    // PATH is saved and pointed at an empty folder so that no opener program is found; it is
    // restored before any check, so a failing check cannot leave it changed.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(emptyFolder.path()));
    const bool opened =
        Shell::openOnDesktop(QStringLiteral("www.quorvane.com/index.htm?ref=ksv1200Free"), {});
    qputenv("PATH", path);
    QVERIFY(opened);
    QCOMPARE(
        m_recorder.urls,
        QList<QUrl>{QUrl(QStringLiteral("http://www.quorvane.com/index.htm?ref=ksv1200Free"))});
}

void tst_Shell::openerFailureIsReportedAfterwards_data()
{
    QTest::addColumn<FakeOpener::Behaviour>("behaviour");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("failures");

    // Exit codes 3 and 4 and a crash each count as one failure; exit 0 counts none.
    QTest::newRow("opened") << FakeOpener::Behaviour::Exit << 0 << 0;
    QTest::newRow("exit 3: no program for it") << FakeOpener::Behaviour::Exit << 3 << 1;
    QTest::newRow("exit 4: the action failed") << FakeOpener::Behaviour::Exit << 4 << 1;
    QTest::newRow("killed") << FakeOpener::Behaviour::Crash << 0 << 1;
}

void tst_Shell::openerFailureIsReportedAfterwards()
{
    QFETCH(FakeOpener::Behaviour, behaviour);
    QFETCH(int, exitCode);
    QFETCH(int, failures);
    FakeOpener opener(behaviour, exitCode);
    QVERIFY(opener.isValid());
    int failed = 0;
    // open returns true as soon as the opener starts; the callback runs later, from the event
    // loop, once the opener has ended badly.
    QVERIFY(Shell::open(QStringLiteral("www.quorvane.com/index.htm"), QString(),
                        [&failed] { ++failed; }));
    QCOMPARE(failed, 0); // nothing waited for the opener
    QTRY_COMPARE(opener.calls().size(), 1);
    // The logged process id is used to wait until the opener process is gone, so the failure count
    // is final when it is compared.
    const qint64 pid = opener.calls().first().pid;
    QTRY_VERIFY(!FakeOpener::exists(pid)); // collected
    QCOMPARE(failed, failures);
}

void tst_Shell::openerOutlivesTheProgram()
{
    FakeOpener opener(FakeOpener::Behaviour::Linger, 0);
    QVERIFY(opener.isValid());
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // A separate program opens the target with the opener's log path; it must exit normally with
    // code 0 while the lingering opener still runs, and survived stays false until release lets
    // the opener finish.
    program.start(QStringLiteral(KESTRAVA_SHELL_HELPER),
                  {QStringLiteral("www.quorvane.com/index.htm"),
                   opener.folder() + QStringLiteral("/calls.log")});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(opener.calls().size(), 1);
    QVERIFY(FakeOpener::exists(opener.calls().first().pid));
    QVERIFY(!opener.survived());
    opener.release();
    QTRY_VERIFY(opener.survived());
}

void tst_Shell::programStartsWithItsArguments()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("update.sh"));
    const QString out = dir.filePath(QStringLiteral("ran.txt"));
    // Writes its arguments one a line, then renames the file so that it shows up complete.
    QVERIFY(writeFile(
        program,
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part'\nmv '%1.part' '%1'\n")
            .arg(out)
            .toLocal8Bit(),
        true));
    // The quoted "two words" reaches the script as one argument without its quotes, as the
    // expected output lines show.
    QVERIFY(Shell::open(program, QStringLiteral("/silent \"two words\"")));
    QTRY_VERIFY(QFile::exists(out));
    QFile result(out);
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(result.readAll(), QByteArray("/silent\ntwo words\n"));
    QVERIFY(m_recorder.urls.isEmpty());
}

void tst_Shell::programThatCannotStartFails()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("broken.exe"));
    // The literal is split so that \x7f ends before E; 12 is the byte count without the
    // terminating zero. The file starts like a program and may be run, but it cannot start.
    QVERIFY(writeFile(program,
                      QByteArray("\x7f"
                                 "ELF garbage",
                                 12),
                      true));
    // open returns false for it, and the empty recorder shows there was no fallback to the desktop
    // services.
    QVERIFY(!Shell::open(program));
    QVERIFY(m_recorder.urls.isEmpty());
}

int main(int argc, char* argv[])
{
    // The same application setup as the icon tests, created before any test runs.
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_Shell test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Shell.moc"
