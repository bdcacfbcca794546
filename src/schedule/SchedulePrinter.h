#pragma once

#include "schedule/LoanSchedule.h"

#include <QString>
#include <QStringList>

#include <array>

class QPainter;
class QPrinter;
class QWidget;

// Prints the comparison: the summary and the chart on the first page, then each loan's schedule
// page after page. A schedule too long for paper is printed as its year lines, and beyond that
// up to a limit, with a line that says what was left out.
class SchedulePrinter
{
public:
    struct Summary
    {
        QStringList rowNames;
        QStringList columnNames;
        QList<QStringList> cells; // one list of column texts per row
    };

    static constexpr qint64 lineLimit = 20000;

    SchedulePrinter(const Summary& summary, QWidget* chart,
                    std::array<const LoanSchedule*, 2> schedules, LoanSchedule::Mode mode);

    // Prints to a printer that is set up (a PDF file or a device). False when it cannot begin.
    bool print(QPrinter& printer) const;

private:
    Summary m_summary;
    QWidget* m_chart;
    std::array<const LoanSchedule*, 2> m_schedules;
    LoanSchedule::Mode m_mode;
};
