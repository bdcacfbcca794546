// The yardstick of the start-up benchmark: the bare window with one label in it, the least window
// that shows text. The bare window without text never sets up the font system before its first
// paint (Qt does that only as it quits); any window that shows a word pays for the set-up, so
// Kestrava is measured against this one.
#include "platform/StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(658, 440);
    auto* label = new QLabel(QStringLiteral("Amount Borrowed"), &window);
    label->move(10, 40);
    StartupProbe::attach(window);
    window.show();
    return app.exec();
}
