// Drives a real Kestrava process the way a user does, for tests that start the program itself
// and for the check of the installed package (scripts/check-package.sh). Loaded into the process
// as a generic input plugin (QT_QPA_GENERIC_PLUGINS=kestravadriver, found through
// QT_PLUGIN_PATH), so the program under test is the unchanged executable.
//
// KESTRAVA_DRIVER_STEPS holds one step a line, played in order once the main window shows and
// is active:
//   click <object>          left-button press and release in the middle of the named widget
//   key <sequence>          one key with its modifiers ("Tab", "Ctrl+A", "F1") to the focus
//                           widget, or to the active window when no widget has the focus
//   type <text>             the text, key by key, to the focus widget
//   menu <menu> <action>    a click on the menu's title in the menu bar, then on its entry
//   print <object>          "<object>=<text>" of a line edit or label on standard output
//   help                    waits (30 s at most) for the help window and for its contents to be
//                           read from the help file, then prints on standard output
//                             helpFile=<the file the help engine opened>
//                             helpContents=<n> entries, the first "<title>"
//                           A help window that shows a problem in place of its contents fails.
// A step that cannot be played prints "driver: ..." on standard error and ends the process
// with exit code 3 (nothing is saved then).
#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QGenericPlugin>
#include <QHelpContentItem>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngineCore>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

class Driver : public QObject
{
public:
    Driver()
    {
        m_steps = qEnvironmentVariable("KESTRAVA_DRIVER_STEPS")
                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QTimer::singleShot(0, this, [this] { waitForWindow(); });
    }

private:
    void waitForWindow()
    {
        QWidget* window = mainWindow();
        if (!window || !window->isVisible() || !window->windowHandle() ||
            !window->windowHandle()->isExposed() || !window->isActiveWindow()) {
            QTimer::singleShot(20, this, [this] { waitForWindow(); });
            return;
        }
        m_window = window;
        next();
    }

    static QWidget* mainWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->findChild<QMenuBar*>())
                return w;
        }
        return nullptr;
    }

    void next()
    {
        if (m_steps.isEmpty())
            return;
        const QString step = m_steps.takeFirst();
        const qsizetype space = step.indexOf(QLatin1Char(' '));
        const QString verb = step.left(space);
        const QString rest = space < 0 ? QString() : step.mid(space + 1);
        if (!play(verb, rest)) {
            std::fprintf(stderr, "driver: cannot play \"%s\"\n", qPrintable(step));
            std::fflush(stderr);
            std::_Exit(3);
        }
        // Each step's events settle before the next one, as between a user's actions.
        QTimer::singleShot(50, this, [this] { next(); });
    }

    bool play(const QString& verb, const QString& rest)
    {
        if (verb == QLatin1String("click")) {
            QWidget* target = m_window->findChild<QWidget*>(rest);
            if (!target || !target->isVisible())
                return false;
            QTest::mouseClick(target, Qt::LeftButton);
            return true;
        }
        if (verb == QLatin1String("key")) {
            const QKeySequence sequence = QKeySequence::fromString(rest);
            QWidget* target = QApplication::focusWidget();
            if (!target)
                target = QApplication::activeWindow();
            if (sequence.isEmpty() || !target)
                return false;
            QTest::keyClick(target, sequence[0].key(), sequence[0].keyboardModifiers());
            return true;
        }
        if (verb == QLatin1String("type")) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus)
                return false;
            QTest::keyClicks(focus, rest);
            return true;
        }
        if (verb == QLatin1String("menu"))
            return chooseFromMenu(rest.section(QLatin1Char(' '), 0, 0),
                                  rest.section(QLatin1Char(' '), 1, 1));
        if (verb == QLatin1String("print")) {
            QWidget* target = m_window->findChild<QWidget*>(rest);
            QString text;
            if (auto* edit = qobject_cast<QLineEdit*>(target))
                text = edit->text();
            else if (auto* label = qobject_cast<QLabel*>(target))
                text = label->text();
            else
                return false;
            say(rest, text);
            return true;
        }
        if (verb == QLatin1String("help") && rest.isEmpty())
            return readHelp();
        return false;
    }

    static void say(const QString& name, const QString& text)
    {
        std::printf("%s=%s\n", qPrintable(name), text.toUtf8().constData());
        std::fflush(stdout);
    }

    static QWidget* topLevel(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name)
                return w;
        }
        return nullptr;
    }

    // The help window shows its contents once the engine has read them from the help file, in
    // the background; a help file that could not be opened leaves the contents tab disabled and
    // a problem in the viewer.
    static bool readHelp()
    {
        QWidget* help = nullptr;
        QHelpContentModel* contents = nullptr;
        QTabWidget* navigation = nullptr;
        const auto settled = [&] {
            help = topLevel(QStringLiteral("helpWindow"));
            if (!help || !help->isVisible())
                return false;
            navigation = help->findChild<QTabWidget*>(QStringLiteral("helpNavigation"));
            if (!navigation || !navigation->isEnabled())
                return true;
            auto* widget = help->findChild<QHelpContentWidget*>(QStringLiteral("helpContents"));
            contents = widget ? qobject_cast<QHelpContentModel*>(widget->model()) : nullptr;
            return contents && !contents->isCreatingContents() && contents->rowCount() > 0;
        };
        if (!QTest::qWaitFor(settled, 30000)) {
            std::fprintf(stderr, "driver: no help window with its contents within 30 s\n");
            return false;
        }
        if (!navigation || !navigation->isEnabled()) {
            auto* viewer = help->findChild<QTextBrowser*>(QStringLiteral("helpViewer"));
            std::fprintf(stderr, "driver: the help window shows a problem: %s\n",
                         viewer ? qPrintable(viewer->toPlainText().simplified()) : "");
            return false;
        }
        // The engine that opened the help file is out of reach from here (its contents model
        // hangs off a private object), but its collection is open in this process and names the
        // help file the engine registered.
        QString collection;
        for (const QString& name : QSqlDatabase::connectionNames()) {
            const QString file = QSqlDatabase::database(name, false).databaseName();
            if (file.endsWith(QLatin1String(".qhc")))
                collection = file;
        }
        if (collection.isEmpty()) {
            std::fprintf(stderr, "driver: the help engine has no collection open\n");
            return false;
        }
        QHelpEngineCore reader(collection);
        reader.setReadOnly(true);
        const QStringList namespaces =
            reader.setupData() ? reader.registeredDocumentations() : QStringList();
        if (namespaces.size() != 1) {
            std::fprintf(stderr, "driver: %s registers %d help files\n", qPrintable(collection),
                         int(namespaces.size()));
            return false;
        }
        say(QStringLiteral("helpFile"), reader.documentationFileName(namespaces.first()));
        QHelpContentItem* first = contents->contentItemAt(contents->index(0, 0));
        say(QStringLiteral("helpContents"),
            QString::number(contents->rowCount()) + QStringLiteral(" entries, the first \"") +
                (first ? first->title() : QString()) + QLatin1Char('"'));
        return true;
    }

    bool chooseFromMenu(const QString& menuName, const QString& actionName)
    {
        auto* bar = m_window->findChild<QMenuBar*>();
        auto* menu = m_window->findChild<QMenu*>(menuName);
        if (!bar || !menu)
            return false;
        const QRect title = bar->actionGeometry(menu->menuAction());
        if (title.isEmpty())
            return false;
        QTest::mouseClick(bar, Qt::LeftButton, {}, title.center());
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000))
            return false;
        QAction* action = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->objectName() == actionName)
                action = a;
        }
        if (!action)
            return false;
        const QRect entry = menu->actionGeometry(action);
        QTest::mouseMove(menu, entry.center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, entry.center());
        return true;
    }

    QStringList m_steps;
    QWidget* m_window = nullptr;
};

} // namespace

class ProgramDriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")

public:
    QObject* create(const QString& key, const QString&) override
    {
        if (key.compare(QLatin1String("kestravadriver"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new Driver;
    }
};

#include "ProgramDriver.moc"
