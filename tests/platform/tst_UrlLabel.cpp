/*
 * Tests UrlLabel, a label that asks the shell to open the address it holds when clicked.
 * RecordingShell records each address asked for, its parameters and the beeps, and can be made to
 * fail; FakeOpener answers as the desktop opener with a chosen behaviour and exit code and records
 * each call with its argument and process id. The tests cover the 1023-character cut, the order of
 * the shell request and the clicked signal, one beep per failure with no retry, left against right
 * mouse buttons, and a click that returns before the opener has exited. main builds an Application
 * before any label exists.
 */
#include "FakeOpener.h"
#include "RecordingShell.h"
#include "platform/Application.h"
#include "platform/UrlLabel.h"

#include <QScopeGuard>
#include <QtTest>

class tst_UrlLabel : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void clickOpensTheHeldAddress_data();
    void clickOpensTheHeldAddress();
    void shellFailureBeepsOnce_data();
    void shellFailureBeepsOnce();
    void mouseClickOnTheLabel_data();
    void mouseClickOnTheLabel();
    void desktopOpenerAnswer_data();
    void desktopOpenerAnswer();
};

void tst_UrlLabel::clickOpensTheHeldAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("opened");

    const QString host = QStringLiteral("www.quorvane.com/");
    // 1023 characters in all: the 17 of the host part followed by 1006 letters a.
    const QString long1023 = host + QString(1023 - host.size(), QLatin1Char('a'));
    QTest::newRow("address as held") << "www.quorvane.com/index.htm?ref=ksv1200Free"
                                     << QStringList{"www.quorvane.com/index.htm?ref=ksv1200Free"};
    QTest::newRow("1023 characters kept whole") << long1023 << QStringList{long1023};
    // The five extra characters are dropped, leaving exactly long1023.
    QTest::newRow("longer address cut to 1023")
        << long1023 + QStringLiteral("bcdef") << QStringList{long1023};
    // An empty address makes no shell request at all, so opened and params both stay empty.
    QTest::newRow("empty address opens nothing") << QString() << QStringList{};
}

void tst_UrlLabel::clickOpensTheHeldAddress()
{
    QFETCH(QString, url);
    RecordingShell shell;
    UrlLabel label;
    label.setURL(url);
    // Starts with a marker so the check below fails if clicked is never emitted.
    QStringList openedWhenClicked{QStringLiteral("<not raised>")};
    // Captures shell.opened at the moment clicked fires, to show the shell had already been asked.
    connect(&label, &UrlLabel::clicked, this, [&] { openedWhenClicked = shell.opened; });
    label.click();
    QTEST(shell.opened, "opened");
    // The label's own click event comes after the shell was asked.
    QTEST(openedWhenClicked, "opened");
    // One empty parameter string for each address opened.
    QCOMPARE(shell.params, QStringList(QStringList(shell.opened.size(), QString())));
    QCOMPARE(label.URL(), url); // kept until the next address is written
    QCOMPARE(shell.beeps, 0);
}

void tst_UrlLabel::shellFailureBeepsOnce_data()
{
    QTest::addColumn<bool>("succeed");
    QTest::addColumn<int>("beeps");

    QTest::newRow("opened: silent") << true << 0;
    QTest::newRow("shell failed: one beep") << false << 1;
}

void tst_UrlLabel::shellFailureBeepsOnce()
{
    QFETCH(bool, succeed);
    RecordingShell shell;
    // With succeed false the shell's open fails, which must cost exactly one beep.
    shell.succeed = succeed;
    UrlLabel label;
    QSignalSpy clicked(&label, &UrlLabel::clicked);
    label.setURL(QStringLiteral("www.quorvane.com/index.htm"));
    label.click();
    QTEST(shell.beeps, "beeps");
    QCOMPARE(shell.opened.size(), 1); // not retried
    QCOMPARE(clicked.count(), 1);
}

void tst_UrlLabel::mouseClickOnTheLabel_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("opened");

    QTest::newRow("left button opens") << Qt::LeftButton << 1;
    QTest::newRow("right button does not") << Qt::RightButton << 0;
}

void tst_UrlLabel::mouseClickOnTheLabel()
{
    QFETCH(Qt::MouseButton, button);
    RecordingShell shell;
    UrlLabel label;
    label.setText(QStringLiteral("Quorvane.com"));
    label.setURL(QStringLiteral("http://www.quorvane.com/index.htm?source=ksv1200about"));
    // Sized so the click point (20, 7) lies well inside the label.
    label.resize(130, 14);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    // Only the left button opens; a right click must leave opened empty.
    QTest::mouseClick(&label, button, {}, QPoint(20, 7));
    QTEST(int(shell.opened.size()), "opened");
}

void tst_UrlLabel::desktopOpenerAnswer_data()
{
    QTest::addColumn<FakeOpener::Behaviour>("behaviour");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("beeps");

    QTest::newRow("opened: silent") << FakeOpener::Behaviour::Exit << 0 << 0;
    QTest::newRow("no program for the address (exit 3): one beep")
        << FakeOpener::Behaviour::Exit << 3 << 1;
    QTest::newRow("opener killed: one beep") << FakeOpener::Behaviour::Crash << 0 << 1;
    QTest::newRow("lingering opener that succeeds: silent")
        << FakeOpener::Behaviour::Linger << 0 << 0;
    QTest::newRow("lingering opener that fails: one beep when it ends")
        << FakeOpener::Behaviour::Linger << 4 << 1;
}

void tst_UrlLabel::desktopOpenerAnswer()
{
    QFETCH(FakeOpener::Behaviour, behaviour);
    QFETCH(int, exitCode);
    QFETCH(int, beeps);
    FakeOpener opener(behaviour, exitCode);
    QVERIFY(opener.isValid());
    int beeped = 0;
    // setBeeper returns the beeper it replaces; the scope guard puts that one back even when a
    // check fails and returns early.
    Shell::Beeper previous = Shell::setBeeper([&beeped] { ++beeped; });
    const auto restore = qScopeGuard([&] { Shell::setBeeper(std::move(previous)); });

    UrlLabel label;
    label.setURL(QStringLiteral("www.quorvane.com/index.htm?ref=ksv1200Free"));
    label.click();
    // The click returned without waiting for the opener.
    QCOMPARE(beeped, 0);
    // QTRY_COMPARE polls while the event loop runs, because the opener is started without the
    // click waiting for it.
    QTRY_COMPARE(opener.calls().size(), 1);
    const FakeOpener::Call call = opener.calls().first();
    QCOMPARE(call.argument, QStringLiteral("http://www.quorvane.com/index.htm?ref=ksv1200Free"));
    if (behaviour == FakeOpener::Behaviour::Linger) {
        // After 100 ms the lingering opener still runs and nothing has beeped, so success or
        // failure is decided only when it exits.
        QTest::qWait(100);
        QVERIFY(FakeOpener::exists(call.pid));
        QCOMPARE(beeped, 0);
        opener.release();
    }
    // Gone once the label's side has collected its exit status.
    QTRY_VERIFY(!FakeOpener::exists(call.pid));
    // Exit code 0 stays silent; a non-zero code or a killed opener gives one beep.
    QCOMPARE(beeped, beeps);
    QCOMPARE(opener.calls().size(), 1); // not retried
}

int main(int argc, char* argv[])
{
    // An Application is built here, not by a QTEST macro, so its title can be set before any test
    // runs.
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_UrlLabel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_UrlLabel.moc"
