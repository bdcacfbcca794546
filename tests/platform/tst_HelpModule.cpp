#include "MappedModule.h"
#include "ScriptedDialogs.h"
#include "platform/Application.h"
#include "platform/Help.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The help window as the program gets it: loaded from its module the first time help is asked
// for. This suite has no copy of the window's code; the module takes the program's code from
// this executable.
class tst_HelpModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingModuleIsToldAndNothingOpens();
    void windowComesFromTheModule();

private:
    QTemporaryDir m_home;
};

void tst_HelpModule::initTestCase()
{
    // The help window keeps its collection in the cache folder, which test mode puts under the
    // home folder. Each run gets a home of its own, so that runs side by side (one per locale)
    // never remove and rebuild each other's collection.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    QStandardPaths::setTestModeEnabled(true);
    Help::setHelpFile(QStringLiteral(KESTRAVA_HELP_FILE));
}

void tst_HelpModule::missingModuleIsToldAndNothingOpens()
{
    // Runs first: the module is not loaded yet.
    QTemporaryDir empty;
    Help::setModuleFolders({empty.path()});
    ScriptedDialogs dialogs;
    QWidget owner;

    // Closing help that never opened needs no module and tells nothing.
    QVERIFY(Help::command(HelpCommand::Quit, 0, &owner));
    QVERIFY(dialogs.messages().isEmpty());

    QVERIFY(!Help::command(HelpCommand::Contents, 0, &owner));
    QVERIFY(!isMappedIntoThisProcess(Help::moduleFileName()));
    QCOMPARE(dialogs.messages().size(), 1);
    const MessageRequest& box = dialogs.messages().first();
    QCOMPARE(box.caption, QStringLiteral("Help"));
    QCOMPARE(box.icon, MessageIcon::Error);
    QCOMPARE(box.buttons, MessageButtons(MessageButton::Ok));
    QCOMPARE(box.parent, &owner);
    QVERIFY2(box.text.startsWith(QStringLiteral("Help cannot be shown: its part of the program "
                                                "(kestrava_helpwindow.so) could not be loaded.")),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(QDir(empty.path()).filePath(Help::moduleFileName())),
             qPrintable(box.text));
    QVERIFY(box.text.endsWith(QStringLiteral("Please reinstall Kestrava.")));
    for (const QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(w == &owner || !w->isVisible(), qPrintable(w->windowTitle()));
    Help::setModuleFolders({});
}

void tst_HelpModule::windowComesFromTheModule()
{
    Help::setModuleFolders({QStringLiteral(KESTRAVA_MODULE_FOLDER)});
    ScriptedDialogs dialogs;
    QWidget owner;
    QVERIFY(Help::command(HelpCommand::Quit, 0, &owner));
    QVERIFY(!isMappedIntoThisProcess(Help::moduleFileName()));

    QVERIFY(Help::command(HelpCommand::Contents, 0, &owner));
    QVERIFY(isMappedIntoThisProcess(Help::moduleFileName()));
    auto* window = dynamic_cast<QObject*>(Help::provider());
    QVERIFY(window);
    QCOMPARE(window->metaObject()->className(), "HelpEngine");
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == QLatin1String("helpWindow"))
            shown = w;
    }
    QVERIFY(shown);
    QVERIFY(dialogs.messages().isEmpty());

    // Quit reaches the window the module made.
    QVERIFY(Help::command(HelpCommand::Quit, 0, &owner));
    QVERIFY(!shown->isVisible());
    Help::setModuleFolders({});
}

int main(int argc, char* argv[])
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_HelpModule test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_HelpModule.moc"
