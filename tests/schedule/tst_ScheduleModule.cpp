#include "MainWindowFixture.h"
#include "MappedModule.h"
#include "platform/Application.h"
#include "schedule/ScheduleModule.h"

#include <QFile>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

// The schedule window as the program gets it: loaded from its module the first time it is asked
// for. This suite has no copy of the window's code; the module takes the program's code (the
// dialogs seam, the settings file) from this executable.
class tst_ScheduleModule : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { ScheduleModule::setFolders({}); }

    void missingModuleIsToldAndNothingOpens();
    void windowComesFromTheModule();
    void moduleReachesTheProgramsDialogs();
};

void tst_ScheduleModule::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ScheduleModule::setFolders({QStringLiteral(KESTRAVA_MODULE_FOLDER)});
}

void tst_ScheduleModule::missingModuleIsToldAndNothingOpens()
{
    // Runs first: the module is not loaded yet.
    QTemporaryDir empty;
    ScheduleModule::setFolders({empty.path()});
    MainWindowFixture f;
    QVERIFY(f.start());
    QTest::mouseClick(f.ui().btnSchedule, Qt::LeftButton);
    QVERIFY(!f.w().scheduleWindow());
    QVERIFY(!isMappedIntoThisProcess(ScheduleModule::fileName()));
    QCOMPARE(f.dialogs.messages().size(), 1);
    const MessageRequest& box = f.dialogs.messages().first();
    QCOMPARE(box.caption, QStringLiteral("Payment Schedule"));
    QCOMPARE(box.icon, MessageIcon::Error);
    QCOMPARE(box.buttons, MessageButtons(MessageButton::Ok));
    QCOMPARE(box.parent, &f.w());
    QVERIFY(box.text.startsWith(
        QStringLiteral("The payment schedule cannot be shown: its part of the program "
                       "(kestrava_schedulewindow.so) could not be loaded.")));
    QVERIFY2(box.text.contains(QDir(empty.path()).filePath(ScheduleModule::fileName())),
             qPrintable(box.text));

    // The main window goes on as before.
    QVERIFY(f.w().isVisible());
    QVERIFY(f.close());
}

void tst_ScheduleModule::windowComesFromTheModule()
{
    QVERIFY(!isMappedIntoThisProcess(ScheduleModule::fileName()));
    MainWindowFixture f;
    QVERIFY(f.start());
    QTest::mouseClick(f.ui().btnSchedule, Qt::LeftButton);
    QWidget* s = f.w().scheduleWindow();
    QVERIFY(s);
    QVERIFY(QTest::qWaitForWindowActive(s));
    QVERIFY(isMappedIntoThisProcess(ScheduleModule::fileName()));
    QCOMPARE(s->metaObject()->className(), "ScheduleWindow");
    QCOMPARE(s->parentWidget(), &f.w());
    QVERIFY(f.dialogs.messages().isEmpty());

    // The main window hands it both loans: the summary shows their payments.
    auto* summary = s->findChild<QTableWidget*>(QStringLiteral("tblSummary"));
    QVERIFY(summary);
    const QRegularExpression figure(QStringLiteral("^\\$[0-9,]+\\.[0-9]{2}$"));
    QVERIFY2(figure.match(summary->item(0, 0)->text()).hasMatch(),
             qPrintable(summary->item(0, 0)->text()));
    QVERIFY2(figure.match(summary->item(0, 1)->text()).hasMatch(),
             qPrintable(summary->item(0, 1)->text()));

    // Closed, it goes; asked for again, a new one comes from the loaded module.
    QPointer<QWidget> first = s;
    QVERIFY(s->close());
    QTRY_VERIFY(!first);
    QVERIFY(!f.w().scheduleWindow());
    QTest::mouseClick(f.ui().btnSchedule, Qt::LeftButton);
    QVERIFY(f.w().scheduleWindow());
    QVERIFY(f.close());
}

void tst_ScheduleModule::moduleReachesTheProgramsDialogs()
{
    // The window's Save dialog and its messages pass through this program's seam: one
    // kestrava_core, not a copy in the module with a seam of its own.
    MainWindowFixture f;
    QVERIFY(f.start());
    QTest::mouseClick(f.ui().btnSchedule, Qt::LeftButton);
    QWidget* s = f.w().scheduleWindow();
    QVERIFY(s);
    QVERIFY(QTest::qWaitForWindowActive(s));
    auto* exportButton = s->findChild<QToolButton*>(QStringLiteral("btnExport"));
    QVERIFY(exportButton);

    // A name taken by a folder: the window's export fails and its own message says so.
    const QString fileName = QDir(f.dir()).filePath(QStringLiteral("taken.csv"));
    QVERIFY(QDir().mkpath(fileName));
    f.dialogs.answerSave({true, fileName, 1});
    // The button's own part, clear of its menu arrow.
    QTest::mouseClick(exportButton, Qt::LeftButton, {}, QPoint(4, exportButton->height() / 2));
    QCOMPARE(f.dialogs.saves().size(), 1);
    QCOMPARE(f.dialogs.saves().first().title, QStringLiteral("Export CSV"));
    QCOMPARE(f.dialogs.saves().first().parent, s);
    QTRY_COMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages().first().caption, QStringLiteral("Export CSV"));
    QCOMPARE(f.dialogs.messages().first().parent, s);

    // And a good name writes the file.
    f.dialogs.clear();
    const QString goodName = QDir(f.dir()).filePath(QStringLiteral("loans.csv"));
    f.dialogs.answerSave({true, goodName, 1});
    QTest::mouseClick(exportButton, Qt::LeftButton, {}, QPoint(4, exportButton->height() / 2));
    QCOMPARE(f.dialogs.saves().size(), 1);
    QTRY_VERIFY(QFileInfo(goodName).size() > 0);
    QVERIFY(f.dialogs.messages().isEmpty());
    QVERIFY(f.close());
}

int main(int argc, char* argv[])
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_ScheduleModule test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ScheduleModule.moc"
