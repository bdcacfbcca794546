// Drives an installed Kestrava from the inside, the way a user would, for
// scripts/check-package.sh. Loaded into /usr/bin/kestrava with LD_PRELOAD; it does nothing unless
// KESTRAVA_DRIVE is set. Once the main window shows it presses F1 (help contents), waits for the
// help window, prints what the help window shows, and then ends the program through
// File > Exit, so the window closes the normal way and the settings are written. Lines on
// standard output:
//   help: <n> contents entries, the first "<title>"   the help file opened and was read
//   help-problem: <text>    the help window reports a problem instead
//   driver: <what>          the program did not do what a user expects
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHelpContentItem>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QMainWindow>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name)
            return w;
    }
    return nullptr;
}

// Checks `ready` every 50 ms and then runs `next`; gives up after 30 s, ending the program with
// exit code 3 so that the script sees the failure rather than waiting for it.
void when(const char* what, std::function<bool()> ready, std::function<void()> next)
{
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [=] {
        if (ready()) {
            timer->deleteLater();
            delete clock;
            next();
        } else if (clock->elapsed() > 30000) {
            timer->deleteLater();
            delete clock;
            say(QStringLiteral("driver: timed out waiting for ") + QLatin1String(what));
            QCoreApplication::exit(3);
        }
    });
    timer->start(50);
}

QHelpContentModel* contents()
{
    QWidget* help = topLevel(QStringLiteral("helpWindow"));
    auto* widget =
        help ? help->findChild<QHelpContentWidget*>(QStringLiteral("helpContents")) : nullptr;
    return widget ? qobject_cast<QHelpContentModel*>(widget->model()) : nullptr;
}

bool contentsRead()
{
    QHelpContentModel* model = contents();
    return model && !model->isCreatingContents() && model->rowCount() > 0;
}

// "<number of top entries> contents entries, the first <its title>"
QString contentsLine()
{
    QHelpContentModel* model = contents();
    QHelpContentItem* first = model->contentItemAt(model->index(0, 0));
    return QString::number(model->rowCount()) + QStringLiteral(" contents entries, the first \"") +
           (first ? first->title() : QString()) + QLatin1Char('"');
}

// File > Exit: the window closes as when the user ends the program.
void exitThroughMenu()
{
    QWidget* main = topLevel(QStringLiteral("frmMain"));
    auto* exit = main ? main->findChild<QAction*>(QStringLiteral("mnuFileExit")) : nullptr;
    if (!exit) {
        say(QStringLiteral("driver: no File > Exit"));
        QCoreApplication::exit(3);
        return;
    }
    exit->trigger();
}

void drive()
{
    if (!qEnvironmentVariableIsSet("KESTRAVA_DRIVE"))
        return;
    // Queued: the application object is still being made when this runs.
    QTimer::singleShot(0, qApp, [] {
        when(
            "the main window",
            [] {
                QWidget* main = topLevel(QStringLiteral("frmMain"));
                return main && main->isVisible() && main->isActiveWindow();
            },
            [] {
                QWidget* main = topLevel(QStringLiteral("frmMain"));
                QTest::keyClick(main, Qt::Key_F1); // press and release
                when(
                    "the help window",
                    [] {
                        QWidget* help = topLevel(QStringLiteral("helpWindow"));
                        return help && help->isVisible();
                    },
                    [] {
                        QWidget* help = topLevel(QStringLiteral("helpWindow"));
                        auto* navigation =
                            help->findChild<QTabWidget*>(QStringLiteral("helpNavigation"));
                        if (navigation && navigation->isEnabled()) {
                            // The contents are read from the help file in the background.
                            when("the help contents", contentsRead, [] {
                                say(QStringLiteral("help: ") + contentsLine());
                                exitThroughMenu();
                            });
                        } else {
                            auto* viewer =
                                help->findChild<QTextBrowser*>(QStringLiteral("helpViewer"));
                            say(QStringLiteral("help-problem: ") +
                                (viewer ? viewer->toPlainText().simplified() : QString()));
                            exitThroughMenu();
                        }
                    });
            });
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(drive)
