// The real program in a real process, under the C-library locales its users have: a portable
// copy of the built executable in a folder of its own, driven through its window by the test
// input plugin (tests/support/driver), ended through File > Exit.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The file exactly as the program writes it: every key, in its order, each number in its
// shortest form with the locale's decimal comma.
const QByteArray commaFile = "[LastValues]\nLoan=123456,78\nInterest=8,75\nterm=360\n"
                             "Payment=786,700406\nFrequency=Monthly 12\nLoan2=100000\n"
                             "Interest2=8,75\nterm2=360\nPayment2=786,7\nFrequency2=Monthly 12\n"
                             "[GeneralValues]\nRun=1\n";

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class tst_Program : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void storedFileComesBackUnchanged_data();
    void storedFileComesBackUnchanged();
    void typedRateIsSaved_data();
    void typedRateIsSaved();
    void defaultsShowSameFigures_data();
    void defaultsShowSameFigures();
    void moduleLibrariesAreNotLoadedAtStart();
    void scheduleOpensThroughItsModule();
    void unreadableFontConfigurationStillStarts_data();
    void unreadableFontConfigurationStillStarts();

private:
    // The rows of the decimal-comma C-library locales the program is run under.
    static void commaLocales();
    // Runs the copy under `locale` with the driver's steps; its standard output, or a failure.
    bool run(const QString& locale, const QStringList& steps, QByteArray* output = nullptr);
    QString settingsPath() const { return QDir(m_folder->path()).filePath("kestrava.ini"); }
    // The settings file the copy starts with.
    bool writeSettings(const QByteArray& contents) const;

    std::unique_ptr<QTemporaryDir> m_folder;
    // Set for one run on top of the test's own environment.
    QProcessEnvironment m_extraEnvironment;
};

void tst_Program::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_extraEnvironment.clear();
    // A portable copy: its settings live beside it.
    QVERIFY(QFile::copy(QStringLiteral(KESTRAVA_PROGRAM),
                        QDir(m_folder->path()).filePath(QStringLiteral("kestrava"))));
    // The runtime folder is the user's own, or Qt falls back to a shared one.
    const QString runtime = QDir(m_folder->path()).filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("config")));
}

bool tst_Program::run(const QString& locale, const QStringList& steps, QByteArray* output)
{
    const QDir dir(m_folder->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(KESTRAVA_DRIVER_PLUGINS));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("kestravadriver"));
    environment.insert(QStringLiteral("KESTRAVA_DRIVER_STEPS"), steps.join(QLatin1Char('\n')));
    // Its own single-instance guard and configuration, so that no other copy is met.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(m_extraEnvironment);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_folder->path());
    process.start(dir.filePath(QStringLiteral("kestrava")), QStringList());
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        qWarning("the program did not end; its errors: %s", process.readAllStandardError().data());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("exit code %d; its errors: %s", process.exitCode(),
                 process.readAllStandardError().data());
        return false;
    }
    return true;
}

bool tst_Program::writeSettings(const QByteArray& contents) const
{
    QFile file(settingsPath());
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

void tst_Program::commaLocales()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("de_DE") << "de_DE.UTF-8";
    QTest::newRow("fr_FR") << "fr_FR.UTF-8";
}

void tst_Program::storedFileComesBackUnchanged_data()
{
    commaLocales();
}

void tst_Program::storedFileComesBackUnchanged()
{
    QFETCH(QString, locale);
    QVERIFY(writeSettings(commaFile));

    QByteArray output;
    QVERIFY(run(locale,
                {QStringLiteral("print edtInterest"), QStringLiteral("print edtLoan"),
                 QStringLiteral("menu File1 mnuFileExit")},
                &output));
    QCOMPARE(readAll(settingsPath()), commaFile);
    // What it showed was what it read.
    QVERIFY2(output.contains("edtInterest=8,750\n"), output.constData());
    QVERIFY2(output.contains("edtLoan=123"), output.constData());
    QVERIFY2(output.contains("456,78"), output.constData());
}

void tst_Program::typedRateIsSaved_data()
{
    commaLocales();
}

void tst_Program::typedRateIsSaved()
{
    QFETCH(QString, locale);
    QVERIFY(writeSettings(commaFile));

    QByteArray output;
    QVERIFY(
        run(locale,
            {QStringLiteral("click edtInterest"), QStringLiteral("key Ctrl+A"),
             QStringLiteral("key Backspace"), QStringLiteral("type 6,5"), QStringLiteral("key Tab"),
             QStringLiteral("print edtInterest"), QStringLiteral("menu File1 mnuFileExit")},
            &output));
    QVERIFY2(output.contains("edtInterest=6,500\n"), output.constData());
    const QByteArray saved = readAll(settingsPath());
    QVERIFY2(saved.contains("\nInterest=6,5\n"), saved.constData());
    // Nothing else changed but the payment, which follows the recalculations of the run.
    QByteArray expected = commaFile;
    expected.replace("Interest=8,75\nterm", "Interest=6,5\nterm");
    const qsizetype payment = saved.indexOf("\nPayment=");
    const qsizetype end = saved.indexOf('\n', payment + 1);
    QVERIFY(payment > 0 && end > payment);
    expected.replace("\nPayment=786,700406", saved.mid(payment, end - payment));
    QCOMPARE(saved, expected);
}

void tst_Program::defaultsShowSameFigures_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("payment");
    QTest::addColumn<QByteArray>("rate");
    QTest::newRow("en_US") << "en_US.UTF-8" << QByteArray("$786.70") << QByteArray("8.750");
    QTest::newRow("de_DE") << "de_DE.UTF-8" << QByteArray("786,70\xc2\xa0\xe2\x82\xac")
                           << QByteArray("8,750");
    QTest::newRow("fr_FR") << "fr_FR.UTF-8" << QByteArray("786,70\xc2\xa0\xe2\x82\xac")
                           << QByteArray("8,750");
}

void tst_Program::defaultsShowSameFigures()
{
    // No stored number: both loans at their defaults, the figures of the locale's own form.
    // (Run is set so that the first-run help, which this copy has not beside it, stays shut.)
    QFETCH(QString, locale);
    QFETCH(QByteArray, payment);
    QFETCH(QByteArray, rate);
    QVERIFY(writeSettings("[GeneralValues]\nRun=1\n"));
    QByteArray output;
    QVERIFY(run(locale,
                {QStringLiteral("print edtPayment"), QStringLiteral("print edtPayment2"),
                 QStringLiteral("print edtInterest2"), QStringLiteral("menu File1 mnuFileExit")},
                &output));
    QCOMPARE(output, "edtPayment=" + payment + "\nedtPayment2=" + payment +
                         "\nedtInterest2=" + rate + "\n");
}

void tst_Program::moduleLibrariesAreNotLoadedAtStart()
{
    // The chart and print libraries (and the OpenGL ones they bring) come with the schedule
    // window's module, Qt Help and the SQL library under it with the help window's module, Qt
    // Network with the network module; never with the program itself.
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"),
                  {QStringLiteral("-d"), QStringLiteral(KESTRAVA_PROGRAM)});
    QVERIFY(readelf.waitForFinished(60000));
    QCOMPARE(readelf.exitCode(), 0);
    QStringList needed;
    const QList<QByteArray> lines = readelf.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        if (line.contains("(NEEDED)"))
            needed << QString::fromUtf8(line.mid(line.indexOf('[') + 1)).chopped(1);
    }
    QVERIFY2(needed.contains(QStringLiteral("libQt6Widgets.so.6")), qPrintable(needed.join(' ')));
    for (const QString& lib : needed) {
        QVERIFY2(!lib.startsWith(QStringLiteral("libQt6Charts")) &&
                     !lib.startsWith(QStringLiteral("libQt6PrintSupport")) &&
                     !lib.startsWith(QStringLiteral("libQt6OpenGL")) &&
                     !lib.startsWith(QStringLiteral("libQt6Help")) &&
                     !lib.startsWith(QStringLiteral("libQt6Sql")) &&
                     !lib.startsWith(QStringLiteral("libQt6Network")),
                 qPrintable(lib));
    }
}

void tst_Program::scheduleOpensThroughItsModule()
{
    // The copy with the module beside it, as in the build tree.
    const QString module = QStringLiteral(KESTRAVA_SCHEDULE_MODULE);
    QVERIFY(QFile::copy(module, QDir(m_folder->path()).filePath(QFileInfo(module).fileName())));
    QVERIFY(writeSettings("[GeneralValues]\nRun=1\n"));
    QByteArray output;
    QVERIFY(run(QStringLiteral("C.UTF-8"),
                {QStringLiteral("menu File1 mnuFileSchedule"), QStringLiteral("print lblNote1"),
                 QStringLiteral("menu File1 mnuFileExit")},
                &output));
    QCOMPARE(output, "lblNote1=\n");
}

void tst_Program::unreadableFontConfigurationStillStarts_data()
{
    QTest::addColumn<QByteArray>("configuration");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("malformed") << QByteArray("<?xml version=\"1.0\"?>\n<fontconfig><dir>");
}

void tst_Program::unreadableFontConfigurationStillStarts()
{
    // The font configuration is read on a thread of its own while the program starts; one that
    // cannot be read leaves fontconfig on its built-in one, and the program shows its figures
    // and saves its settings as always.
    QFETCH(QByteArray, configuration);
    const QString path = QDir(m_folder->path()).filePath(QStringLiteral("fonts.conf"));
    if (!configuration.isEmpty()) {
        QFile conf(path);
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(configuration);
    }
    m_extraEnvironment.insert(QStringLiteral("FONTCONFIG_FILE"), path);
    QVERIFY(writeSettings("[GeneralValues]\nRun=1\n"));
    QByteArray output;
    QVERIFY(run(QStringLiteral("en_US.UTF-8"),
                {QStringLiteral("print edtPayment"), QStringLiteral("menu File1 mnuFileExit")},
                &output));
    QCOMPARE(output, QByteArray("edtPayment=$786.70\n"));
    QVERIFY2(readAll(settingsPath()).contains("\nPayment=786.7"),
             readAll(settingsPath()).constData());
}

QTEST_GUILESS_MAIN(tst_Program)

#include "tst_Program.moc"
