// Shows the main window and its payment schedule window over two loans for a picture:
//   schedule_screenshot [light|dark] [whatif|solve]
// With "whatif" both loans carry extra payments, loan 1 shows its "What If" page solved for
// the rate and loan 2 its schedule with the extras. With "solve" both show their "What If"
// page: loan 1 with a payment that never repays it, loan 2 solved for the number of payments.
// The dark look is the Fusion style's palette in dark colours, set for the whole application
// as a dark desktop theme hands it over. Runs until it is ended.
#include "app/Main.h"
#include "platform/Application.h"
#include "platform/Help.h"
#include "schedule/ScheduleModule.h"
#include "schedule/ScheduleWindow.h"
#include "schedule/SolverPanel.h"

#include <QLineEdit>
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
    if (argc > 2 && qstrcmp(argv[2], "whatif") == 0) {
        ExtraPayments one;
        one.recurring = 150;
        one.recurringFrom = 13;
        one.oneTime = {{24, 5000}, {60, 2500}};
        s->setExtras(1, one);
        ExtraPayments two;
        two.recurring = 100;
        s->setExtras(2, two);
        s->showWhatIf(1, true);
        s->solverPanel(1)->setUnknown(SolverPanel::Unknown::Rate);
    }
    if (argc > 2 && qstrcmp(argv[2], "solve") == 0) {
        const auto give = [s](int loan, const char* field, const QString& text) {
            s->findChild<QLineEdit*>(
                 QStringLiteral("edtSolve%1%2").arg(QLatin1String(field)).arg(loan))
                ->setText(text);
        };
        s->showWhatIf(1, true);
        s->showWhatIf(2, true);
        s->solverPanel(1)->setUnknown(SolverPanel::Unknown::Payments);
        give(1, "Payment", QLocale().toString(700.0, 'f', 2));
        s->solverPanel(2)->setUnknown(SolverPanel::Unknown::Payments);
        give(2, "Payment", QLocale().toString(1000.0, 'f', 2));
    }
    return app.exec();
}
