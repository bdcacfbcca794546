// A program in miniature for tst_Shell: opens its first argument through the desktop, waits
// until the file named by its second argument exists (the opener has started), and ends.
#include "platform/Application.h"
#include "platform/Shell.h"

#include <QFile>
#include <QTimer>

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3 || !Shell::open(args.at(1)))
        return 2;
    const QString started = args.at(2);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (QFile::exists(started))
            QCoreApplication::exit(0);
    });
    poll.start(20);
    return app.exec();
}
