// Drives a real Kestrava process the way a user does, for tests that start the program itself.
// Loaded into the process as a generic input plugin (QT_QPA_GENERIC_PLUGINS=kestravadriver,
// found through QT_PLUGIN_PATH), so the program under test is the unchanged executable.
//
// KESTRAVA_DRIVER_STEPS holds one step a line, played in order once the main window shows:
//   click <object>          left-button press and release in the middle of the named widget
//   key <sequence>          one key with its modifiers ("Tab", "Ctrl+A") to the focus widget
//   type <text>             the text, key by key, to the focus widget
//   menu <menu> <action>    a click on the menu's title in the menu bar, then on its entry
//   print <object>          "<object>=<text>" of a line edit or label on standard output
// A step that cannot be played prints "driver: ..." on standard error and ends the process
// with exit code 3 (nothing is saved then).
#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QGenericPlugin>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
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
            !window->windowHandle()->isExposed()) {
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
            QWidget* focus = QApplication::focusWidget();
            if (sequence.isEmpty() || !focus)
                return false;
            QTest::keyClick(focus, sequence[0].key(), sequence[0].keyboardModifiers());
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
            std::printf("%s=%s\n", qPrintable(rest), text.toUtf8().constData());
            std::fflush(stdout);
            return true;
        }
        return false;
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
