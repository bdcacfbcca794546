/*
 * Tests the single-instance guard end to end by starting real copies of a helper program through
 * QProcess, each given the test's own runtime folder and a fresh title, and reading the one-line
 * reports they print on standard output. init makes the folder and title, start launches a copy
 * and keeps it in m_running, nextLine waits for one report, and cleanup kills whatever still runs
 * before the folder is removed. The expected lines ("first ...", "second", "raised ...") are the
 * helper's output as these tests read it. InstanceLock and the name helpers of SingleInstance are
 * also checked directly, without any helper.
 */
#include "platform/InstanceLock.h"
#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>
#include <vector>

// Two real copies of a small program that uses the guard, sharing a runtime folder of their own.
class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init();
    void cleanup();

    void secondCopyHandsOver_data();
    void secondCopyHandsOver();
    void lockReleasedAtNormalEnd();
    void staleLockOfCrashedCopyIsTakenOver();
    void lockIsHeldByOneAtATime();
    void otherNamesDoNotMeet();
    void namesMakeSafeFileNames_data();
    void namesMakeSafeFileNames();

private:
    // Launches the helper with the title as its first argument and the options after it; the
    // returned pointer stays owned by m_running until cleanup.
    QProcess* start(const QString& title, const QStringList& options = {});
    // Returns the next report line, trimmed, or an empty string when the copy has ended or 30
    // seconds pass without a whole line.
    static QString nextLine(QProcess& process);
    // QDir::System is included so socket files are listed alongside the lock files.
    QStringList leftovers() const
    {
        return QDir(m_runtime->path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }

    // Made anew in init and removed in cleanup, after every process that used it has been killed.
    std::unique_ptr<QTemporaryDir> m_runtime;
    QString m_title;
    // Every copy started in the current test function; cleanup kills any still running.
    std::vector<std::unique_ptr<QProcess>> m_running;
};

void tst_SingleInstance::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    // The guard's files go to the runtime folder; this one is the test's own.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    // A title of its own for every run, so that runs side by side do not meet.
    m_title =
        QStringLiteral("Kestrava test, ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void tst_SingleInstance::cleanup()
{
    for (const auto& process : m_running) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            // The wait is bounded at 5 seconds so one copy that does not end cannot hang cleanup.
            process->waitForFinished(5000);
        }
    }
    m_running.clear();
    // Reset only after the kills above, so the folder is removed once no copy is left running in
    // it.
    m_runtime.reset();
}

QProcess* tst_SingleInstance::start(const QString& title, const QStringList& options)
{
    // emplace_back returns a reference to the new unique_ptr, so the process is owned by m_running
    // before it is configured or started.
    auto* process = m_running.emplace_back(std::make_unique<QProcess>()).get();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child sees the same runtime folder as the test, and the offscreen platform so its window
    // needs no display.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    // Separate channels keep standard error out of the lines that nextLine and
    // readAllStandardOutput compare.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QStringLiteral(KESTRAVA_SINGLE_INSTANCE_HELPER), QStringList{title} + options);
    return process;
}

QString tst_SingleInstance::nextLine(QProcess& process)
{
    const QDeadlineTimer deadline(30000);
    // Loops because waitForReadyRead can return with only part of a line; a failed wait ends the
    // loop only once the copy has exited, and qMax keeps each wait at 1 ms or more as the deadline
    // runs out.
    while (!process.canReadLine() && !deadline.hasExpired()) {
        if (!process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))) &&
            process.state() == QProcess::NotRunning)
            break;
    }
    // With no complete line buffered this gives whatever partial text there is, or nothing, so a
    // timeout or exit fails the caller's comparison.
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

void tst_SingleInstance::secondCopyHandsOver_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("firstShown");

    // With no options the first copy reports minimized=0; with --minimized it starts minimised,
    // and in both rows the hand-over must leave it unminimised and visible.
    QTest::newRow("shown window is raised") << QStringList() << "first minimized=0";
    QTest::newRow("minimised window is restored")
        << QStringList{QStringLiteral("--minimized")} << "first minimized=1";
}

void tst_SingleInstance::secondCopyHandsOver()
{
    QFETCH(QStringList, options);
    QFETCH(QString, firstShown);

    auto first = start(m_title, options);
    QCOMPARE(nextLine(*first), firstShown);

    auto second = start(m_title);
    // The second copy must exit by itself with code 0, having printed only "second".
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // The second copy ended right after handing over: it made no window.
    QCOMPARE(QString::fromLocal8Bit(second->readAllStandardOutput()), QStringLiteral("second\n"));

    // The first copy's report of being raised is read only after the second has ended, and it must
    // still be running afterwards.
    QCOMPARE(nextLine(*first), QStringLiteral("raised minimized=0 visible=1"));
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_SingleInstance::lockReleasedAtNormalEnd()
{
    // --quit-after-raise makes the first copy exit once it has been raised, so its normal shutdown
    // can be checked.
    auto first = start(m_title, {QStringLiteral("--quit-after-raise")});
    QCOMPARE(nextLine(*first), QStringLiteral("first minimized=0"));
    auto second = start(m_title);
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(nextLine(*first), QStringLiteral("raised minimized=0 visible=1"));
    QVERIFY(first->waitForFinished(30000));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    // Lock and socket are gone with it.
    QCOMPARE(leftovers(), QStringList());

    // A third copy with the same title becomes the first again, which shows the released lock is
    // free to take.
    auto third = start(m_title);
    QCOMPARE(nextLine(*third), QStringLiteral("first minimized=0"));
}

void tst_SingleInstance::staleLockOfCrashedCopyIsTakenOver()
{
    auto crashed = start(m_title);
    QCOMPARE(nextLine(*crashed), QStringLiteral("first minimized=0"));
    // kill ends the copy at once, with no shutdown of its own, as a crash would.
    crashed->kill();
    QVERIFY(crashed->waitForFinished(30000));
    // What a crash leaves behind: the lock and the socket file.
    const QStringList left = leftovers();
    // Exactly one lock file and one socket file must remain; the message lists every file found
    // when this fails.
    QVERIFY2(left.filter(QRegularExpression(QStringLiteral("\\.lock$"))).size() == 1,
             qPrintable(left.join(u' ')));
    QVERIFY2(left.filter(QRegularExpression(QStringLiteral("\\.sock$"))).size() == 1,
             qPrintable(left.join(u' ')));

    // Despite the stale files, the new copy takes the lock and becomes the one the name reaches.
    auto next = start(m_title);
    QCOMPARE(nextLine(*next), QStringLiteral("first minimized=0"));
    // It answers on the name, too.
    auto later = start(m_title);
    QVERIFY(later->waitForFinished(30000));
    QCOMPARE(QString::fromLocal8Bit(later->readAllStandardOutput()), QStringLiteral("second\n"));
    QCOMPARE(nextLine(*next), QStringLiteral("raised minimized=0 visible=1"));
}

void tst_SingleInstance::lockIsHeldByOneAtATime()
{
    // Two holders in one process meet as two copies do: the lock belongs to an opened file.
    const QString path = QDir(m_runtime->path()).filePath(QStringLiteral("one.lock"));
    // Held in a unique_ptr so the first holder can be destroyed mid-test; its destruction must
    // remove the lock file.
    auto first = std::make_unique<InstanceLock>(path);
    QCOMPARE(first->tryLock(), InstanceLock::Result::Taken);
    InstanceLock second(path);
    QCOMPARE(second.tryLock(), InstanceLock::Result::HeldByAnother);
    first.reset();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(second.tryLock(), InstanceLock::Result::Taken);
    // A file left behind by a holder that did not let go (a crash) is taken over.
    QFile left(QDir(m_runtime->path()).filePath(QStringLiteral("left.lock")));
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.write("12345\nkestrava\nhost\n");
    left.close();
    InstanceLock after(left.fileName());
    QCOMPARE(after.tryLock(), InstanceLock::Result::Taken);
    // No folder to make it in: no lock at all.
    InstanceLock nowhere(QDir(m_runtime->path()).filePath(QStringLiteral("missing/one.lock")));
    // Unavailable is a result of its own, distinct from HeldByAnother, for a lock file that cannot
    // be made.
    QCOMPARE(nowhere.tryLock(), InstanceLock::Result::Unavailable);
}

void tst_SingleInstance::otherNamesDoNotMeet()
{
    auto first = start(m_title);
    QCOMPARE(nextLine(*first), QStringLiteral("first minimized=0"));
    // The same title with another version number is another program.
    auto other = start(m_title + QStringLiteral(" 2"));
    // The second copy also reports itself as first, so the whole title, suffix included, decides
    // which copies meet.
    QCOMPARE(nextLine(*other), QStringLiteral("first minimized=0"));
}

void tst_SingleInstance::namesMakeSafeFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("twin"); // differs only in characters that are not safe

    // In each row the twin differs from the name only in unsafe characters, so a mapping that
    // replaced them all by one character would give both the same file and fail the inequality
    // checks.
    QTest::newRow("application title") << "Kestrava, 1.2.00"
                                       << "Kestrava; 1.2.00";
    QTest::newRow("slashes and blanks") << "a/b c"
                                        << "a\\b_c";
    QTest::newRow("beyond ASCII") << QStringLiteral("Kestrava \u00fc") << "Kestrava _";
}

void tst_SingleInstance::namesMakeSafeFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, twin);

    // Only letters, digits, dot, underscore and dash may appear in the lock's file name.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // lockFileName may give a whole path; only its last part is checked for safe characters.
    const QString lock = QFileInfo(SingleInstance::lockFileName(name)).fileName();
    QVERIFY2(safe.match(lock).hasMatch(), qPrintable(lock));
    QVERIFY(lock.endsWith(QStringLiteral(".lock")));
    // The same name always gives the same file, so separate copies agree on one lock path.
    QCOMPARE(SingleInstance::lockFileName(name), SingleInstance::lockFileName(name));
    QVERIFY(SingleInstance::lockFileName(name) != SingleInstance::lockFileName(twin));
    // The server name must keep twins apart too, or copies of two programs would reach each
    // other's socket.
    QVERIFY(SingleInstance::serverName(name) != SingleInstance::serverName(twin));
}

QTEST_GUILESS_MAIN(tst_SingleInstance)

#include "tst_SingleInstance.moc"
