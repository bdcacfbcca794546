#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Help commands as the program numbers them.
namespace HelpCommand {
inline constexpr int Context = 1;         // data: topic number
inline constexpr int Quit = 2;            // the help window closes
inline constexpr int Contents = 3;        // the contents
inline constexpr int HelpOnHelp = 4;      // "How to Use Help"
inline constexpr int PartialKey = 0x0105; // the index with its filter field focused
} // namespace HelpCommand

// Whatever shows help. Requests return at once; a missing help file is reported by the help
// window itself.
class HelpProvider
{
public:
    virtual ~HelpProvider() = default;
    virtual bool helpCommand(const QString& helpFile, int command, qint64 data, QWidget* owner) = 0;
};

// The help window's module's one entry: a new help window over Qt Help (a HelpEngine).
using HelpProviderFactory = HelpProvider* (*)();

namespace Help {

void setHelpFile(const QString& file);
QString helpFile();

// Sends a command with the application's help file to the current provider. Quit reaches no
// help window that was never made.
bool command(int command, qint64 data, QWidget* owner = nullptr);

// nullptr puts the help window back.
void setProvider(HelpProvider* provider);
// The provider set, else the help window. The help window lives in a module of its own
// (kestrava_helpwindow), loaded the first time help is asked for, so that the program starts
// without Qt Help and the SQL library under it; when the module cannot be loaded, every request
// but Quit tells the user so.
HelpProvider* provider();

// The help window's module file name.
QString moduleFileName();
// Programs that have the help window built in (tests) hand over its entry here and no module is
// loaded. nullptr goes back to the module.
void setBuiltIn(HelpProviderFactory factory);
// Tests: other folders to look for the module in (empty: the usual ones).
void setModuleFolders(const QStringList& folders);

} // namespace Help
