#pragma once

// The main window as the benchmarks start it: the application in US English with a runtime
// folder of its own, help that opens nothing, the settings in a temporary folder, and the window
// shown and settled.
#include "app/Main.h"
#include "platform/Application.h"
#include "platform/Help.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <optional>

class BenchMainWindow
{
public:
    BenchMainWindow(int& argc, char** argv) : m_app(argc, argv)
    {
        m_app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Help::setProvider(&m_help);
        m_window.emplace(m_folder.path());
        m_window->show();
        m_window->activateWindow();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    ~BenchMainWindow() { Help::setProvider(nullptr); }
    BenchMainWindow(const BenchMainWindow&) = delete;
    BenchMainWindow& operator=(const BenchMainWindow&) = delete;

    TfrmMain& window() { return *m_window; }

private:
    class NoHelp : public HelpProvider
    {
    public:
        bool helpCommand(const QString&, int, qint64, QWidget*) override { return true; }
    };
    // Made before the application, which reads the runtime folder from the environment.
    struct Runtime
    {
        Runtime() { qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit()); }
        QTemporaryDir dir;
    };

    Runtime m_runtime;
    Application m_app;
    NoHelp m_help;
    QTemporaryDir m_folder;
    std::optional<TfrmMain> m_window;
};
