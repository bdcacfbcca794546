/*
 * Draws both loans' balance and cumulative interest against years on one pair of value axes. The
 * constructor builds the chart with its two axes and four series, swaps it into the view, styles
 * it and sizes the axes. setSchedule samples one loan's schedule into its pair of series and calls
 * rescale, which fits both axes around the points of all four series. applyPalette recolours the
 * chart, axes and lines from the widget's palette, and changeEvent runs it again whenever the
 * palette changes.
 */
#include "schedule/ScheduleChart.h"

#include <QLineSeries>
#include <QValueAxis>

namespace {

// Loan 1 in blues, loan 2 in oranges; the interest lines dashed. Both pairs stay apart on a
// light and on a dark background.
const QColor loanColors[2] = {QColor(0x2f, 0x7e, 0xd8), QColor(0xe0, 0x7b, 0x1f)};

QPen linePen(const QColor& color, bool dashed)
{
    QPen pen(color, 2);
    if (dashed)
        pen.setStyle(Qt::DashLine);
    return pen;
}

} // namespace

ScheduleChart::ScheduleChart(QWidget* parent) : QChartView(parent)
{
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    m_years = new QValueAxis(chart);
    m_years->setTitleText(QStringLiteral("Year"));
    m_years->setLabelFormat(QStringLiteral("%.0f"));
    m_money = new QValueAxis(chart);
    m_money->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(m_years, Qt::AlignBottom);
    chart->addAxis(m_money, Qt::AlignLeft);
    // Index 0 is loan 1 and index 1 is loan 2, so each series name shows loan + 1.
    for (int loan = 0; loan < 2; ++loan) {
        m_balance[loan] = new QLineSeries(chart);
        m_balance[loan]->setName(QStringLiteral("Loan %1 balance").arg(loan + 1));
        m_interest[loan] = new QLineSeries(chart);
        m_interest[loan]->setName(QStringLiteral("Loan %1 interest").arg(loan + 1));
        // Each series is added to the chart before it is attached to the axes, and both axes were
        // added to the chart above.
        for (QLineSeries* s : {m_balance[loan], m_interest[loan]}) {
            chart->addSeries(s);
            s->attachAxis(m_years);
            s->attachAxis(m_money);
        }
    }
    // The view starts with an empty chart of its own, which setChart gives up but does not delete.
    QChart* const empty = this->chart();
    setChart(chart);
    delete empty;
    setRenderHint(QPainter::Antialiasing);
    setAccessibleName(QStringLiteral("Balance and cumulative interest chart"));
    // With every series still empty, rescale leaves both axes at 0 to 1 until a schedule arrives.
    applyPalette();
    rescale();
}

void ScheduleChart::setSchedule(int loan, const LoanSchedule* schedule, LoanSchedule::Mode mode)
{
    // Loan 1 or 2 becomes array index 0 or 1.
    const int i = loan - 1;
    m_schedules[i] = schedule;
    QList<QPointF> balance;
    QList<QPointF> interest;
    if (schedule && schedule->isValid()) {
        const qint64 years = schedule->yearCount();
        // The stride is years divided by samplesWanted, rounded up and at least 1. For 30 years it
        // is 1, giving 30 samples; for 1000 years it is 3, giving samples at years 3, 6, up to
        // 999, then 1000.
        const qint64 stride = std::max<qint64>(1, (years + samplesWanted - 1) / samplesWanted);
        const long double perYear = schedule->paymentsPerYear();
        // Year 0 starts each line at the full amount and no interest.
        balance << QPointF(0, schedule->inputs().amount);
        interest << QPointF(0, 0);
        for (qint64 y = stride;; y += stride) {
            // Clamping to years makes the final sample land exactly on the last year, after which
            // the loop stops.
            const qint64 year = std::min(y, years);
            const ScheduleTotals t = schedule->range(1, year * schedule->paymentsPerYear(), mode);
            // x comes from the last payment actually reached, so a loan ending mid-year plots a
            // fraction. Payment 345 at 12 per year gives x = 28.75.
            const double x = static_cast<double>(t.last / perYear);
            balance << QPointF(x, static_cast<double>(t.balance));
            interest << QPointF(x, static_cast<double>(t.cumulativeInterest));
            if (year == years)
                break;
        }
    }
    // replace swaps the whole point list in one call; empty lists clear this loan's lines.
    m_balance[i]->replace(balance);
    m_interest[i]->replace(interest);
    rescale();
}

void ScheduleChart::rescale()
{
    // Starting at 1 and 0 keeps the axes non-empty when there are no points and keeps zero on the
    // money axis. The money axis goes below zero only for a negative point.
    double maxX = 1;
    double minY = 0;
    double maxY = 1;
    for (QLineSeries* s : {m_balance[0], m_balance[1], m_interest[0], m_interest[1]}) {
        for (const QPointF& p : s->points()) {
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    }
    m_years->setRange(0, maxX);
    m_money->setRange(minY, maxY);
    // Nice numbers widen each range outward to round tick values.
    m_years->applyNiceNumbers();
    m_money->applyNiceNumbers();
}

void ScheduleChart::applyPalette()
{
    const QPalette& pal = palette();
    // Lightness runs from 0 to 255, so a window colour below the midpoint counts as dark.
    const bool dark = pal.color(QPalette::Window).lightness() < 128;
    QChart* c = chart();
    // Setting a theme restyles the chart's series and axes, so every colour below must be set
    // after it.
    c->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    c->setBackgroundBrush(pal.base());
    c->setBackgroundRoundness(0);
    c->setPlotAreaBackgroundVisible(false);
    c->legend()->setLabelColor(pal.color(QPalette::Text));
    for (QValueAxis* axis : {m_years, m_money}) {
        axis->setLabelsColor(pal.color(QPalette::Text));
        axis->setTitleBrush(pal.text());
        axis->setGridLineColor(pal.color(QPalette::Mid));
        axis->setLinePenColor(pal.color(QPalette::Mid));
    }
    for (int loan = 0; loan < 2; ++loan) {
        // On a dark background each loan's colour is lightened by 30 percent so it stays visible.
        const QColor color = dark ? loanColors[loan].lighter(130) : loanColors[loan];
        m_balance[loan]->setPen(linePen(color, false));
        m_interest[loan]->setPen(linePen(color, true));
    }
    setBackgroundBrush(pal.base());
}

void ScheduleChart::changeEvent(QEvent* event)
{
    // The base handler runs first; the chart is restyled only on a palette change.
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyPalette();
}
