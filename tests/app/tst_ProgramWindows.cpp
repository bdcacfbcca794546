#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// A top-level window as the X server lists it.
struct XWindow
{
    QString id;
    QString name;
    QRect geometry; // the outer size and the place on the screen
};

const QSize screenSize(1024, 768);

} // namespace

// The real program on an X display of its own, as a desktop sees its windows: their names,
// their places and their order on the screen. At its first start the program opens its
// first-run help topic as well as its main window.
class tst_ProgramWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void firstStart();

private:
    QString run(const QString& program, const QStringList& arguments);
    // Every top-level window on the screen, the topmost first.
    QList<XWindow> topLevelWindows();
    bool isViewable(const QString& id);

    QProcess m_server;
    QString m_display;
    std::unique_ptr<QTemporaryDir> m_home;
    QProcess m_program;
};

void tst_ProgramWindows::initTestCase()
{
    // -displayfd 1: the server picks a free display and names it on its output.
    m_server.start(QStringLiteral(KESTRAVA_XVFB),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    QVERIFY(m_server.waitForStarted());
    const QDeadlineTimer deadline(30000);
    while (!m_server.canReadLine() && !deadline.hasExpired())
        m_server.waitForReadyRead(200);
    const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
    QVERIFY2(!number.isEmpty(), "the X server named no display");
    m_display = QLatin1Char(':') + number;
}

void tst_ProgramWindows::cleanupTestCase()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
    m_server.terminate();
    if (!m_server.waitForFinished(5000))
        m_server.kill();
}

QString tst_ProgramWindows::run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<XWindow> tst_ProgramWindows::topLevelWindows()
{
    // xwininfo lists the root's children from the top of the stack down:
    //      0x200006 "Kestrava Help": ("kestrava" "Kestrava")  800x560+112+104  +112+104
    static const QRegularExpression line(QString::fromLatin1(
        R"re(^\s+(0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+([+-]-?\d+)([+-]-?\d+)\s*$)re"));
    QList<XWindow> windows;
    const QString tree = run(QStringLiteral(KESTRAVA_XWININFO),
                             {QStringLiteral("-root"), QStringLiteral("-children")});
    for (const QString& text : tree.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        windows.append({m.captured(1), m.captured(2),
                        QRect(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(3).toInt(),
                              m.captured(4).toInt())});
    }
    return windows;
}

bool tst_ProgramWindows::isViewable(const QString& id)
{
    return run(QStringLiteral(KESTRAVA_XWININFO), {QStringLiteral("-id"), id})
        .contains(QStringLiteral("Map State: IsViewable"));
}

void tst_ProgramWindows::firstStart()
{
    // A portable copy with its help file and help window module and no settings file yet.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QDir home(m_home->path());
    for (const char* folder : {"app", "config", "cache", "runtime", "tmp"})
        QVERIFY(home.mkpath(QLatin1String(folder)));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString app = home.filePath(QStringLiteral("app"));
    QVERIFY(QFile::copy(QStringLiteral(KESTRAVA_PROGRAM), app + QStringLiteral("/kestrava")));
    QVERIFY(QFile::copy(QStringLiteral(KESTRAVA_HELP_FILE), app + QStringLiteral("/kestrava.hlp")));
    const QString module = QStringLiteral(KESTRAVA_HELP_MODULE);
    QVERIFY(QFile::copy(module, app + QLatin1Char('/') + QFileInfo(module).fileName()));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    m_program.setProcessEnvironment(env);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start(app + QStringLiteral("/kestrava"), {});
    QVERIFY(m_program.waitForStarted());

    // Both windows on the screen: the main window and the first-run topic.
    std::optional<XWindow> main;
    std::optional<XWindow> help;
    int mainPlace = -1;
    int helpPlace = -1;
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && m_program.state() == QProcess::Running) {
        main.reset();
        help.reset();
        const QList<XWindow> windows = topLevelWindows();
        for (int i = 0; i < windows.size(); ++i) {
            const XWindow& w = windows.at(i);
            if (w.name.startsWith(QLatin1String("Kestrava Help")) && isViewable(w.id)) {
                help = w;
                helpPlace = i;
            } else if (w.name.startsWith(QLatin1String("Kestrava, 1.2.00")) &&
                       w.geometry.width() > 1 && isViewable(w.id)) {
                main = w;
                mainPlace = i;
            }
        }
        if (main && help)
            break;
        QTest::qWait(250);
    }
    QVERIFY2(main && help, "both windows showed");
    // Let the start settle: whatever the program still does to its windows happens now.
    QTest::qWait(1000);
    const QList<XWindow> windows = topLevelWindows();
    for (int i = 0; i < windows.size(); ++i) {
        if (windows.at(i).id == main->id) {
            main = windows.at(i);
            mainPlace = i;
        } else if (windows.at(i).id == help->id) {
            help = windows.at(i);
            helpPlace = i;
        }
    }

    // Each window's own caption only, and the title on the main window.
    QCOMPARE(help->name, QStringLiteral("Kestrava Help"));
    QCOMPARE(main->name, QStringLiteral("Kestrava, 1.2.00"));
    // The main window in the middle of the screen by its outer size (no frame without a window
    // manager).
    QCOMPARE(main->geometry.topLeft(), QPoint((screenSize.width() - main->geometry.width()) / 2,
                                              (screenSize.height() - main->geometry.height()) / 2));
    // The topic in front of the main window.
    QVERIFY2(helpPlace < mainPlace, "the help window is above the main window");
}

QTEST_GUILESS_MAIN(tst_ProgramWindows)

#include "tst_ProgramWindows.moc"
