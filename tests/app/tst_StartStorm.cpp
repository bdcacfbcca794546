#include "platform/ProfileFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <memory>

namespace {

// A settings file as the program writes it in the user's locale, with a note and a section of
// someone else's: a save by the surviving copy gives the same bytes back.
QByteArray settingsFile()
{
    const QByteArray point = QLocale::system().decimalPoint().toUtf8();
    return "; Kestrava settings, kept by hand\r\n"
           "[LastValues]\r\n"
           "Loan=250000\r\n"
           "Interest=6" +
           point +
           "5\r\n"
           "term=180\r\n"
           "Payment=2177" +
           point +
           "77\r\n"
           "Frequency=Monthly 12\r\n"
           "Loan2=100000\r\n"
           "Interest2=8" +
           point +
           "75\r\n"
           "term2=360\r\n"
           "Payment2=786" +
           point +
           "7\r\n"
           "Frequency2=Annually 1\r\n"
           "\r\n"
           "[GeneralValues]\r\n"
           "Run=1\r\n"
           "[Notes]\r\n"
           "kept=yes\r\n";
}

constexpr int copies = 10;

// What a folder holds: every entry with its size and time of last change.
QStringList snapshot(const QString& folder)
{
    QStringList entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : infos) {
        entries << QStringLiteral("%1 %2 %3")
                       .arg(info.fileName())
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    return entries;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Copies of the real program started at the same instant over one settings file: one of them
// runs, the others hand over and end at once without touching any file.
class tst_StartStorm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void oneCopyRunsTheOthersEndUntouched();
};

void tst_StartStorm::oneCopyRunsTheOthersEndUntouched()
{
    // A portable copy of the program in a folder of its own keeps its settings beside it.
    QTemporaryDir folder;
    QTemporaryDir runtime;
    QVERIFY(folder.isValid() && runtime.isValid());
    const QString program = folder.filePath(QStringLiteral("kestrava"));
    QVERIFY(QFile::copy(QStringLiteral(KESTRAVA_EXECUTABLE), program));
    const QString settingsPath = folder.filePath(QStringLiteral("kestrava.ini"));
    const QByteArray settings = settingsFile();
    {
        QFile file(settingsPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(settings), settings.size());
    }
    // Times of change in whole seconds on some file systems: let a change show.
    QTest::qWait(1100);
    const QStringList before = snapshot(folder.path());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KESTRAVA_CLOSE_ON_INPUT"), QStringLiteral("1"));
    std::array<std::unique_ptr<QProcess>, copies> processes;
    for (auto& process : processes) {
        process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::SeparateChannels);
    }
    QElapsedTimer sinceStart;
    std::array<qint64, copies> endedAfter{};
    for (int i = 0; i < copies; ++i) {
        connect(processes[i].get(), &QProcess::finished, this,
                [&endedAfter, &sinceStart, i] { endedAfter[i] = sinceStart.elapsed(); });
    }
    sinceStart.start();
    for (auto& process : processes)
        process->start(program, QStringList());
    for (auto& process : processes)
        QVERIFY2(process->waitForStarted(30000), qPrintable(process->errorString()));

    // The copies that hand over end within 2 seconds; the survivor shows its window.
    QProcess* survivor = nullptr;
    int ended = 0;
    QElapsedTimer waiting;
    waiting.start();
    while ((ended < copies - 1 || !survivor) && waiting.elapsed() < 60000) {
        ended = 0;
        for (auto& process : processes) {
            if (process->state() == QProcess::NotRunning) {
                ++ended;
                continue;
            }
            process->waitForReadyRead(10);
            if (process->canReadLine()) {
                const QByteArray line = process->readLine().trimmed();
                QCOMPARE(line, QByteArray("shown"));
                QVERIFY2(!survivor || survivor == process.get(), "a second main window showed");
                survivor = process.get();
            }
        }
        QCoreApplication::processEvents();
    }
    QVERIFY2(survivor, "no copy showed its main window");
    QCOMPARE(ended, copies - 1);
    for (int i = 0; i < copies; ++i) {
        const auto& process = processes[i];
        if (process.get() == survivor)
            continue;
        QVERIFY2(endedAfter[i] > 0 && endedAfter[i] <= 2000,
                 qPrintable(QStringLiteral("copy %1 ended after %2 ms").arg(i).arg(endedAfter[i])));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
        QCOMPARE(process->readAllStandardOutput(), QByteArray());
    }
    QCOMPARE(survivor->state(), QProcess::Running);
    QCOMPARE(snapshot(folder.path()), before);

    // The survivor closes as the user closes it and saves the values it read.
    survivor->write("close\n");
    QVERIFY(survivor->waitForFinished(30000));
    QCOMPARE(survivor->exitStatus(), QProcess::NormalExit);
    QCOMPARE(survivor->exitCode(), 0);
    QCOMPARE(contentsOf(settingsPath), settings);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             QStringList({QStringLiteral("kestrava"), QStringLiteral("kestrava.ini")}));
}

QTEST_GUILESS_MAIN(tst_StartStorm)

#include "tst_StartStorm.moc"
