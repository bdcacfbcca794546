#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

// For the start-up benchmark: when the environment variable KESTRAVA_EXIT_WHEN_SHOWN is set, a
// program prints "shown" on its standard output as soon as its main window has been exposed and
// painted for the first time, and then leaves its message loop. The window is not closed, so
// nothing is saved. The benchmark's bare window program uses the same probe.
//
// For tests that start the program itself: when KESTRAVA_CLOSE_ON_INPUT is set, the program
// prints "shown" in the same way but goes on running, and closes its main window as the user
// would (so the settings are saved) as soon as its standard input has a line or ends.
class StartupProbe : public QObject
{
public:
    // Call before the window is shown.
    static void attach(QWidget& window)
    {
        const bool exitWhenShown = qEnvironmentVariableIsSet("KESTRAVA_EXIT_WHEN_SHOWN");
        const bool closeOnInput = qEnvironmentVariableIsSet("KESTRAVA_CLOSE_ON_INPUT");
        if (!exitWhenShown && !closeOnInput)
            return;
        window.winId(); // makes the native window, so its first expose cannot be missed
        QWindow* handle = window.windowHandle();
        auto* probe = new StartupProbe(handle, exitWhenShown);
        handle->installEventFilter(probe);
        if (closeOnInput) {
            auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, probe);
            QObject::connect(input, &QSocketNotifier::activated, &window, [&window, input] {
                input->setEnabled(false);
                window.close();
            });
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Expose &&
            static_cast<QWindow*>(watched)->isExposed()) {
            m_seen = true;
            // Queued, so the paint that the expose starts comes first.
            QTimer::singleShot(0, this, [exit = m_exitWhenShown] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                if (exit)
                    QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    StartupProbe(QObject* parent, bool exitWhenShown)
        : QObject(parent), m_exitWhenShown(exitWhenShown)
    {}

    bool m_exitWhenShown;
    bool m_seen = false;
};
