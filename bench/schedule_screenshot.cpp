// Shows the main window and its payment schedule window over two loans for a picture:
//   schedule_screenshot [light|dark]
// The dark look is the Fusion style's palette in dark colours, set for the whole application
// as a dark desktop theme hands it over. Runs until it is ended.
#include "app/Main.h"
#include "platform/Application.h"
#include "platform/Help.h"
#include "schedule/ScheduleModule.h"
#include "schedule/ScheduleWindow.h"

#include <QStyleFactory>
#include <QTemporaryDir>

namespace {

class NoHelp : public HelpProvider
{
public:
    bool helpCommand(const QString&, int, qint64, QWidget*) override { return true; }
};

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x36, 0x3a));
    p.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x65, 0xca));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Mid, QColor(0x55, 0x55, 0x55));
    p.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ToolTipText, QColor(0xe6, 0xe6, 0xe6));
    return p;
}

} // namespace

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    NoHelp help;
    Help::setProvider(&help);
    ScheduleModule::setBuiltIn(&kestravaNewScheduleWindow);
    if (argc > 1 && qstrcmp(argv[1], "dark") == 0) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("Kestrava.Ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[LastValues]\r\nterm2=180\r\nInterest2=7.5\r\n[GeneralValues]\r\nRun=1\r\n");
    ini.close();
    TfrmMain window(folder.path());
    window.show();
    window.ShowSchedule();
    auto* s = qobject_cast<ScheduleWindow*>(window.scheduleWindow());
    s->move(0, 0);
    return app.exec();
}
