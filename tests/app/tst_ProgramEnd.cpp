// The program ended from outside: SIGTERM, SIGINT and SIGHUP close its window the normal way,
// so the settings are written and it exits with 0. Runs a copy of the real program in a
// temporary folder, where it keeps its settings file.
#include "platform/Application.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

const QByteArray storedSettings = "[LastValues]\n"
                                  "Loan=123456\n"
                                  "Interest=6.125\n"
                                  "Frequency2=Weekly 52\n"
                                  "[GeneralValues]\n"
                                  "Run=1\n";

// The keys the close writes, as the values read above give them.
const QStringList writtenLines = {
    "Loan=123456",          "Interest=6.125",       "term=360",       "Payment=786.7",
    "Frequency=Monthly 12", "Loan2=100000",         "Interest2=8.75", "term2=360",
    "Payment2=786.7",       "Frequency2=Weekly 52", "Run=1"};

QList<int> signalList(std::initializer_list<int> signals_)
{
    return QList<int>(signals_);
}

} // namespace

class tst_ProgramEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signalClosesAndSaves_data();
    void signalClosesAndSaves();
    void signalsUntilTheEnd();

private:
    // Starts the copy and waits until it has made its window (its single-instance lock exists).
    bool startProgram();
    void verifySavedAndExited();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_program;
};

void tst_ProgramEnd::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString copy = m_dir->filePath(QStringLiteral("kestrava"));
    QVERIFY(QFile::copy(QStringLiteral(KESTRAVA_EXECUTABLE), copy));
    QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner));
    QFile ini(m_dir->filePath(QStringLiteral("Kestrava.Ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(storedSettings);
    ini.close();
    for (const char* sub : {"runtime", "tmp", "config"}) {
        QVERIFY(QDir(m_dir->path()).mkdir(QLatin1String(sub)));
        QVERIFY(QFile::setPermissions(m_dir->filePath(QLatin1String(sub)),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner));
    }
}

void tst_ProgramEnd::cleanup()
{
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished(10000);
    }
    m_program.reset();
    m_dir.reset();
}

bool tst_ProgramEnd::startProgram()
{
    m_program = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The program writes its numbers in its user's locale; the expected lines are en_US's.
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    // Its own runtime and temporary folders: no other running copy can take the start over.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("TMPDIR"), m_dir->filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("KESTRAVA_EXIT_WHEN_SHOWN"));
    m_program->setProcessEnvironment(env);
    m_program->setProcessChannelMode(QProcess::ForwardedChannels);
    m_program->start(m_dir->filePath(QStringLiteral("kestrava")), {});
    if (!m_program->waitForStarted(30000))
        return false;
    // The lock is taken while the window is made, after the signals are caught.
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && m_program->state() == QProcess::Running) {
        QDirIterator it(m_dir->filePath(QStringLiteral("runtime")), QDir::Files,
                        QDirIterator::Subdirectories);
        if (it.hasNext())
            return true;
        m_program->waitForFinished(20);
    }
    return false;
}

void tst_ProgramEnd::verifySavedAndExited()
{
    if (m_program->state() != QProcess::NotRunning)
        QVERIFY(m_program->waitForFinished(60000));
    if (m_program->exitStatus() == QProcess::CrashExit)
        qInfo("ended by signal %d", m_program->exitCode());
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->exitCode(), 0);
    QFile ini(m_dir->filePath(QStringLiteral("kestrava.ini")));
    if (!ini.exists())
        ini.setFileName(m_dir->filePath(QStringLiteral("Kestrava.Ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(ini.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : writtenLines)
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" missing")));
}

void tst_ProgramEnd::signalClosesAndSaves_data()
{
    QTest::addColumn<QList<int>>("signals_");

    QTest::newRow("SIGTERM") << signalList({SIGTERM});
    QTest::newRow("SIGINT") << signalList({SIGINT});
    QTest::newRow("SIGHUP") << signalList({SIGHUP});
    QTest::newRow("SIGTERM twice") << signalList({SIGTERM, SIGTERM});
    QTest::newRow("SIGINT, then SIGHUP") << signalList({SIGINT, SIGHUP});
}

void tst_ProgramEnd::signalClosesAndSaves()
{
    QFETCH(QList<int>, signals_);
    QVERIFY(startProgram());
    for (const int s : signals_)
        QCOMPARE(::kill(static_cast<pid_t>(m_program->processId()), s), 0);
    verifySavedAndExited();
}

void tst_ProgramEnd::signalsUntilTheEnd()
{
    // Signals keep coming while the window closes, the settings are written and the program
    // ends: none of them cuts the write or the exit short.
    QVERIFY(startProgram());
    int sent = 0;
    const int all[] = {SIGTERM, SIGINT, SIGHUP};
    while (m_program->state() == QProcess::Running && sent < 20000) {
        ::kill(static_cast<pid_t>(m_program->processId()), all[sent % 3]);
        ++sent;
        m_program->waitForFinished(2);
    }
    qInfo("%d signals sent", sent);
    verifySavedAndExited();
}

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_ProgramEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ProgramEnd.moc"
