// A panel's recalculation as a user sees it: leaving a field until the term label and the three
// results are redrawn. The inputs alternate so that every round changes every figure.
#include "BenchMainWindow.h"
#include "platform/Dialogs.h"
#include "platform/FnpNumericEdit.h"
#include "platform/NumEdit.h"
#include "ui_Main.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    BenchMainWindow bench(argc, argv);
    TfrmMain& window = bench.window();
    Ui::TfrmMain& u = *window.ui();

    constexpr int rounds = 2000;
    std::vector<double> micros;
    std::vector<double> calcMicros;
    micros.reserve(rounds);
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        u.edtTerm->setFocus(Qt::TabFocusReason);
        u.edtTerm->setValue(i % 2 ? 360 : 180);
        QCoreApplication::processEvents();
        timer.start();
        u.edtInterest->setFocus(Qt::TabFocusReason); // leaving the number of payments
        calcMicros.push_back(timer.nsecsElapsed() / 1000.0);
        QCoreApplication::processEvents(); // the figures are drawn
        micros.push_back(timer.nsecsElapsed() / 1000.0);
    }
    const QString expected = QStringLiteral("15.00 years.");
    if (u.lblTerm->text() != expected && u.lblTerm->text() != QStringLiteral("30.00 years.")) {
        std::fprintf(stderr, "recalculation did not run: %s\n", qPrintable(u.lblTerm->text()));
        return 1;
    }
    std::sort(micros.begin(), micros.end());
    std::sort(calcMicros.begin(), calcMicros.end());

    std::printf("recalculation: leave a field -> term label and three results set, median %.3f ms "
                "(p90 %.3f ms)   bar: median <= 0.2 ms\n",
                calcMicros[rounds / 2] / 1000, calcMicros[rounds * 9 / 10] / 1000);
    std::printf("recalculation: leave a field -> the figures repainted, median %.3f ms (p90 %.3f "
                "ms; %d rounds, %s platform)\n",
                micros[rounds / 2] / 1000, micros[rounds * 9 / 10] / 1000, rounds,
                qPrintable(QGuiApplication::platformName()));
    return 0;
}
