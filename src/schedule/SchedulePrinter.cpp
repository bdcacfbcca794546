/*
 * Prints the schedule window's content: a first page with the title, the summary grid and the
 * chart, then each loan's table starting on a new page. One QPainter draws everything in device
 * pixels from the paintable area's top-left corner, and a running y moves down as each section is
 * drawn. Tables come from ScheduleLines. A long schedule falls back to year lines only or is cut
 * at lineLimit, and the table header is repeated on every new page.
 */
#include "schedule/SchedulePrinter.h"

#include "schedule/ScheduleLines.h"

#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

SchedulePrinter::SchedulePrinter(const Summary& summary, QWidget* chart,
                                 std::array<const LoanSchedule*, 2> schedules,
                                 LoanSchedule::Mode mode)
    : m_summary(summary), m_chart(chart), m_schedules(schedules), m_mode(mode)
{}

bool SchedulePrinter::print(QPrinter& printer) const
{
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // The paint rectangle is taken in device pixels at the printer's resolution. area keeps only
    // its size, because the painter's origin is the paintable area's corner.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());
    QFont body(QStringLiteral("Liberation Sans"), 9);
    QFont bold = body;
    bold.setBold(true);
    QFont title = body;
    title.setPointSize(14);
    title.setBold(true);
    p.setPen(Qt::black);

    p.setFont(title);
    const int titleHeight = p.fontMetrics().height();
    p.drawText(QRect(0, 0, area.width(), titleHeight), Qt::AlignLeft,
               QStringLiteral("Payment Schedule"));
    int y = titleHeight * 2;

    // The summary as a grid: row names, then one column per loan and the difference.
    p.setFont(body);
    // Each line is the font height plus a quarter; a font height of 16 gives 20.
    const int line = p.fontMetrics().height() + p.fontMetrics().height() / 4;
    // Row names take 30 percent of the width, and the summary columns share the rest. The max with
    // 1 avoids dividing by zero when there are no column names.
    const int nameWidth = area.width() * 3 / 10;
    const int columnWidth =
        (area.width() - nameWidth) / std::max<int>(1, m_summary.columnNames.size());
    p.setFont(bold);
    for (int c = 0; c < m_summary.columnNames.size(); ++c)
        p.drawText(QRect(nameWidth + c * columnWidth, y, columnWidth - 8, line),
                   Qt::AlignRight | Qt::AlignVCenter, m_summary.columnNames[c]);
    y += line;
    for (int r = 0; r < m_summary.rowNames.size(); ++r) {
        p.setFont(bold);
        p.drawText(QRect(0, y, nameWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                   m_summary.rowNames[r]);
        p.setFont(body);
        // value returns an empty list for a row with no cells, so that row prints only its name.
        const QStringList& cells = m_summary.cells.value(r);
        for (int c = 0; c < cells.size(); ++c)
            p.drawText(QRect(nameWidth + c * columnWidth, y, columnWidth - 8, line),
                       Qt::AlignRight | Qt::AlignVCenter, cells[c]);
        y += line;
    }
    y += line;

    // The chart, scaled to the page's width at the widget's proportions.
    if (m_chart && m_chart->width() > 0) {
        // The chart is fitted to the page width and cut to the room left below the summary. A
        // widget 800 pixels wide on a 4000-pixel area gives scale 5, so height / 5 widget pixels
        // are rendered.
        const int height =
            std::min(area.height() - y, area.width() * m_chart->height() / m_chart->width());
        const double scale = static_cast<double>(area.width()) / m_chart->width();
        p.save();
        p.translate(0, y);
        p.scale(scale, scale);
        m_chart->render(&p, QPoint(),
                        QRegion(0, 0, m_chart->width(), static_cast<int>(height / scale)));
        p.restore();
    }

    const QStringList headers = ScheduleLines::headers();
    const int columns = static_cast<int>(headers.size());
    const int cellWidth = area.width() / columns;
    for (int loan = 0; loan < 2; ++loan) {
        const LoanSchedule* schedule = m_schedules[loan];
        // The first loan also starts a new page, which leaves the first page to the summary and
        // the chart.
        printer.newPage();
        y = 0;
        p.setFont(title);
        p.drawText(QRect(0, y, area.width(), titleHeight), Qt::AlignLeft,
                   QStringLiteral("Loan %1").arg(loan + 1));
        y += titleHeight + line / 2;
        p.setFont(body);
        if (schedule && schedule->hasExtras()) {
            p.drawText(QRect(0, y, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("With extra payments: %1.")
                           .arg(schedule->inputs().extras.description()));
            y += line;
        }
        // An invalid schedule prints its failure text in place of a table; a null schedule prints
        // an empty line.
        if (!schedule || !schedule->isValid()) {
            p.drawText(QRect(0, y, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                       schedule ? schedule->failure() : QString());
            continue;
        }
        ScheduleLines lines(schedule, false);
        QString note;
        // When all lines exceed lineLimit, only year lines are used. If even those exceed it,
        // count is cut and the note below replaces the first one.
        if (lines.count() > lineLimit) {
            lines = ScheduleLines(schedule, true);
            note = QStringLiteral("Only the year lines are printed.");
        }
        const qint64 count = std::min(lines.count(), lineLimit);
        if (count < lines.count())
            note = QStringLiteral("Only the first %1 of %2 year lines are printed; export the "
                                  "schedule to have them all.")
                       .arg(QLocale().toString(count), QLocale().toString(lines.count()));
        if (!note.isEmpty()) {
            p.drawText(QRect(0, y, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter, note);
            y += line;
        }
        // The lambda shares y by reference; it writes the bold column names, moves y down and
        // draws a rule just above the first row.
        const auto header = [&] {
            p.setFont(bold);
            for (int c = 0; c < columns; ++c)
                p.drawText(QRect(c * cellWidth, y, cellWidth - 6, line),
                           Qt::AlignRight | Qt::AlignVCenter, headers[c]);
            y += line;
            p.drawLine(0, y - 2, area.width(), y - 2);
        };
        header();
        for (qint64 i = 0; i < count; ++i) {
            // A row that would cross the bottom edge starts a new page, which begins with the
            // header again.
            if (y + line > area.height()) {
                printer.newPage();
                y = 0;
                header();
            }
            // Year-total lines print in bold so they stand out from payment rows.
            const bool year = lines.line(i).kind == ScheduleLines::Kind::Year;
            p.setFont(year ? bold : body);
            const QStringList texts = lines.texts(i, m_mode);
            for (int c = 0; c < columns; ++c)
                p.drawText(QRect(c * cellWidth, y, cellWidth - 6, line),
                           Qt::AlignRight | Qt::AlignVCenter, texts[c]);
            y += line;
        }
    }
    return p.end();
}
