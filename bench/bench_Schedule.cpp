// The payment schedule window: opening it over two 360-payment loans until it is first drawn,
// going to the last line of a 2,147,483,647-payment schedule, the memory that schedule takes,
// and writing 1,000,000 rows to a CSV file.
#include "BenchMainWindow.h"
#include "schedule/ScheduleCsv.h"
#include "schedule/ScheduleModule.h"
#include "schedule/ScheduleTable.h"
#include "schedule/ScheduleWindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Notes when a widget has finished drawing.
class PaintWatch : public QObject
{
public:
    // Set by eventFilter on the first paint; the opening loop polls it to know when to stop the
    // clock.
    bool painted = false;
    // Returns false, so the paint event still reaches the viewport and the drawing being timed
    // really happens.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // The filter removes itself on the first paint, so later paints of the same viewport
            // no longer reach it.
            static_cast<QWidget*>(watched)->removeEventFilter(this);
            painted = true;
        }
        return false;
    }
};

// Reads the VmRSS line, which /proc gives in kB, and turns it into MiB: "VmRSS:   204800 kB"
// becomes "204800", then 204800 / 1024 = 200. Returns 0 if the file cannot be opened or has no
// such line.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// The processor time this thread has used, in milliseconds: on a loaded machine it shows what
// the work costs apart from the waiting for a processor.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Sorts a copy and takes the element at size / 2, which is the upper of the two middle values for
// an even count: of 50 values, index 25.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    BenchMainWindow bench(argc, argv);
    TfrmMain& window = bench.window();
    ScheduleModule::setBuiltIn(&kestravaNewScheduleWindow);

    // 1. Opening: from the request until the second table has drawn itself.
    std::vector<double> opens;
    std::vector<double> openCpu;
    QElapsedTimer timer;
    // The first round is printed apart from the median, because no earlier opening in the process
    // precedes it.
    for (int round = 0; round < 15; ++round) {
        PaintWatch watch;
        const double cpu = cpuMs();
        timer.start();
        window.ShowSchedule();
        auto* s = qobject_cast<ScheduleWindow*>(window.scheduleWindow());
        // The watch sits on the second table's viewport, so the time runs until that table has
        // drawn itself.
        s->table(2)->viewport()->installEventFilter(&watch);
        // The 5-second cap stops the loop if no paint ever comes; the round then records about
        // 5000 ms.
        while (!watch.painted && timer.elapsed() < 5000)
            QCoreApplication::processEvents();
        opens.push_back(timer.nsecsElapsed() / 1e6);
        openCpu.push_back(cpuMs() - cpu);
        s->close();
        // processEvents does not carry out deferred deletions, so they are flushed here and the
        // next round opens from a closed window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    std::printf(
        "schedule: open the window for two 360-payment loans -> first paint, first %.1f ms, "
        "median %.1f ms (%s platform; processor time first %.1f ms, median %.1f ms)   bar: <= 50 "
        "ms\n",
        opens.front(), median(opens), qPrintable(QGuiApplication::platformName()), openCpu.front(),
        median(openCpu));

    // 2. and 3. The largest schedule: its memory and the way to its last line.
    window.ShowSchedule();
    auto* s = qobject_cast<ScheduleWindow*>(window.scheduleWindow());
    // Lets the freshly shown window settle so the memory baseline does not include its pending
    // work.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // Taken before the 2,147,483,647-payment loan is set, so the growth printed later covers that
    // schedule and its drawing.
    const double before = residentMiB();
    s->setLoan(1, ScheduleInputs::fromPanel(100000, 2147483647, 8.75, 1));
    ScheduleTable* table = s->table(1);
    table->setFocus(Qt::TabFocusReason);
    std::vector<double> ends;
    std::vector<double> smallEnds;
    for (int round = 0; round < 50; ++round) {
        // Each round times the huge table 1 and the 360-payment table 2 with the same keys, so the
        // two medians can be compared.
        for (auto [t, into] : {std::pair{table, &ends}, std::pair{s->table(2), &smallEnds}}) {
            // Home and a repaint come before the timer starts, so every End starts from the first
            // line and Home's drawing is not counted.
            QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
            QCoreApplication::sendEvent(t, &home);
            // repaint() draws at once rather than queuing an update, so the timed span includes
            // the drawing of the end.
            t->viewport()->repaint();
            timer.start();
            QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
            QCoreApplication::sendEvent(t, &end);
            t->viewport()->repaint();
            into->push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    // End is drawn once more in the as-billed mode, so the "after" reading covers both modes drawn
    // at the end, as the printed line says.
    s->setMode(LoanSchedule::Mode::AsBilled);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(table, &end);
    table->viewport()->repaint();
    const double after = residentMiB();
    std::printf(
        "schedule: End key to the last line of 2,147,483,647 payments, drawn, median %.3f ms "
        "(360 payments: %.3f ms)   bar: <= 5 ms\n",
        median(ends), median(smallEnds));
    std::printf("schedule: memory growth for the 2,147,483,647-payment schedule (exact and as "
                "billed, drawn at its end) %.2f MiB   bar: <= 5 MiB\n",
                after - before);

    // 4. A million rows to a file.
    const LoanSchedule million(ScheduleInputs::fromPanel(250000, 1000000, 6.5, 1));
    QTemporaryDir out;
    const QString name = out.filePath(QStringLiteral("million.csv"));
    std::vector<double> rates;
    for (int round = 0; round < 3; ++round) {
        // A fresh ScheduleCsv each round, so bytesWritten counts only that round's file.
        ScheduleCsv csv({{1, &million}}, LoanSchedule::Mode::Exact);
        timer.start();
        if (!csv.write(name)) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(csv.errorString()));
            return 1;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        // Rate in MB of 10^6 bytes per second: for example, 60,000,000 bytes in 2 s gives 30 MB/s,
        // the bar.
        rates.push_back(csv.bytesWritten() / 1e6 / seconds);
        if (round == 0)
            std::printf("schedule: export 1,000,000 rows, %.1f MB in %.3f s\n",
                        csv.bytesWritten() / 1e6, seconds);
    }
    std::printf("schedule: export 1,000,000 rows to CSV, median %.1f MB/s   bar: >= 30 MB/s\n",
                median(rates));

    // 5. Extra payments: the largest schedule made again with them (and kept in the settings
    // file), the way to its last line, its memory, and a million rows with extras to a file.
    ExtraPayments extras;
    extras.recurring = 0.01;
    extras.recurringFrom = 10000;
    extras.oneTime = {{5000, 1000}, {20000, 250}};
    // Back to the exact mode, so the End timings with extras are comparable to the exact ones
    // taken earlier.
    s->setMode(LoanSchedule::Mode::Exact);
    const double beforeExtras = residentMiB();
    // The timer covers only setExtras, in which the schedule is made again with the extras.
    timer.start();
    s->setExtras(1, extras);
    const double madeMs = timer.nsecsElapsed() / 1e6;
    std::vector<double> extraEnds;
    for (int round = 0; round < 50; ++round) {
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
        QCoreApplication::sendEvent(table, &home);
        table->viewport()->repaint();
        timer.start();
        QKeyEvent last(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QCoreApplication::sendEvent(table, &last);
        table->viewport()->repaint();
        extraEnds.push_back(timer.nsecsElapsed() / 1e6);
    }
    s->setMode(LoanSchedule::Mode::AsBilled);
    // Reuses the End event made earlier, so the memory reading includes the as-billed view drawn
    // at its end.
    QCoreApplication::sendEvent(table, &end);
    table->viewport()->repaint();
    // paymentCount shows the payment with which the extras pay the loan off.
    std::printf("schedule: extra payments on 2,147,483,647 payments (paid off with payment %lld): "
                "made in %.1f ms, End key median %.3f ms, memory growth %.2f MiB\n",
                static_cast<long long>(s->schedule(1).paymentCount()), madeMs, median(extraEnds),
                residentMiB() - beforeExtras);
    ScheduleInputs withExtras = ScheduleInputs::fromPanel(1e6, 1000000, 0.01, 1);
    withExtras.extras.recurring = 0.05;
    withExtras.extras.oneTime = {{1000, 500}};
    const LoanSchedule millionExtras(withExtras);
    std::vector<double> extraRates;
    // Three rounds, as for the plain export, so the two medians are taken the same way.
    for (int round = 0; round < 3; ++round) {
        ScheduleCsv csv({{1, &millionExtras}}, LoanSchedule::Mode::Exact);
        timer.start();
        if (!csv.write(name)) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(csv.errorString()));
            return 1;
        }
        extraRates.push_back(csv.bytesWritten() / 1e6 / (timer.nsecsElapsed() / 1e9));
    }
    std::printf("schedule: export a daily loan with extras (%lld rows) to CSV, median %.1f MB/s\n",
                static_cast<long long>(millionExtras.paymentCount()), median(extraRates));
    return 0;
}
