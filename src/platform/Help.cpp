#include "platform/Help.h"

#include "platform/Dialogs.h"
#include "platform/ModuleLoader.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString file;
HelpProvider* current = nullptr;
HelpProvider* window = nullptr; // made through the module, the first time help is asked for

ModuleLoader& loader()
{
    static ModuleLoader module(QStringLiteral(KESTRAVA_HELP_MODULE),
                               QByteArrayLiteral("kestravaNewHelpProvider"));
    return module;
}

// Widgets must go before the application object does; post routines run while it still exists.
void dropWindow()
{
    delete window;
    window = nullptr;
}

// Stands in for the help window when its module cannot be loaded.
class UnavailableHelp : public HelpProvider
{
public:
    bool helpCommand(const QString&, int command, qint64, QWidget* owner) override
    {
        if (command == HelpCommand::Quit)
            return true;
        MessageRequest box;
        box.caption = QStringLiteral("Help");
        box.text = loader().missingText(QStringLiteral("Help cannot be shown"), m_error);
        box.icon = MessageIcon::Error;
        box.parent = owner;
        Dialogs::message(box);
        return false;
    }
    QString m_error;
};

HelpProvider& helpWindow()
{
    if (window)
        return *window;
    static UnavailableHelp unavailable;
    const auto factory = loader().entry<HelpProviderFactory>(&unavailable.m_error);
    if (!factory)
        return unavailable;
    window = factory();
    qAddPostRoutine(dropWindow);
    return *window;
}

} // namespace

namespace Help {

void setHelpFile(const QString& f)
{
    file = f;
}

QString helpFile()
{
    return file;
}

bool command(int cmd, qint64 data, QWidget* owner)
{
    // Nothing to close when no help window was ever made; and nothing is loaded for it.
    if (cmd == HelpCommand::Quit && !current && !window)
        return true;
    return provider()->helpCommand(file, cmd, data, owner);
}

void setProvider(HelpProvider* provider)
{
    current = provider;
}

HelpProvider* provider()
{
    return current ? current : &helpWindow();
}

QString moduleFileName()
{
    return loader().fileName();
}

void setBuiltIn(HelpProviderFactory factory)
{
    loader().setBuiltIn(factory);
}

void setModuleFolders(const QStringList& folders)
{
    loader().setFolders(folders);
}

} // namespace Help
