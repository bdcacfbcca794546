/*
 * Draws one loan's schedule as a scrollable table that asks its ScheduleLines for text only for
 * the rows in sight. Two positions drive everything: m_first, the line at the top of the viewport,
 * and m_current, the highlighted line. The vertical scroll bar is a view of m_first, not its
 * owner: syncScrollBar writes m_first into the bar, and the valueChanged handler reads it back,
 * with m_syncing stopping the two from feeding each other. setSchedule must run before any lines
 * exist to show; resizes, font and locale changes re-measure and re-range the bars.
 */
#include "schedule/ScheduleTable.h"

#include "platform/NumberFormat.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>

#include <limits>

namespace {

// Inset on each side of a cell's text; every column is measured 2 * cellPadding wider than its
// widest sample.
constexpr int cellPadding = 5;
// The scroll bar counts in ints; longer schedules map its range onto their lines.
constexpr qint64 scrollBarLimit = std::numeric_limits<int>::max();

} // namespace

// measureColumns runs here so m_widths holds one width per column before any schedule is set,
// since sizeHint and paintEvent read m_widths[c] for every column.
ScheduleTable::ScheduleTable(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    measureColumns();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_syncing)
            return;
        const qint64 last = lastFirstLine();
        m_first =
            last <= scrollBarLimit
                ? value
                : static_cast<qint64>(static_cast<long double>(value) * last / scrollBarLimit);
        viewport()->update();
    });
}

// m_lines is rebuilt before the clamps because both bounds come from its count and the new
// viewport fit; widths are measured before updateScrollBars because they set the horizontal range.
void ScheduleTable::setSchedule(const LoanSchedule* schedule, LoanSchedule::Mode mode,
                                bool yearsOnly)
{
    m_schedule = schedule;
    m_mode = mode;
    m_lines = ScheduleLines(schedule, yearsOnly);
    const qint64 count = m_lines.count();
    // The current line stays where it was when the new lines still reach it, else it goes to the
    // last line; with no lines it is 0.
    m_current = std::clamp<qint64>(m_current, 0, std::max<qint64>(count - 1, 0));
    m_first = std::clamp<qint64>(m_first, 0, lastFirstLine());
    measureColumns();
    updateScrollBars();
    describeCurrent();
    viewport()->update();
}

int ScheduleTable::lineHeight() const
{
    // Four pixels of space between rows on top of the font's height.
    return fontMetrics().height() + 4;
}

// For example, a 400-pixel viewport with a 16-pixel font gives lines of 20 and a header of 22, so
// (400 - 22) / 20 = 18 lines; never less than 1.
int ScheduleTable::visibleLineCount() const
{
    return std::max(1, (viewport()->height() - headerHeight()) / lineHeight());
}

qint64 ScheduleTable::lastFirstLine() const
{
    // The highest top line that still fills the viewport: 1,000 lines with 18 in sight give 982; 0
    // when all lines fit.
    return std::max<qint64>(0, m_lines.count() - visibleLineCount());
}

QStringList ScheduleTable::lineTexts(qint64 line) const
{
    // Out of range, including every line of an empty table, gives an empty list.
    if (line < 0 || line >= m_lines.count())
        return {};
    return m_lines.texts(line, m_mode);
}

void ScheduleTable::measureColumns()
{
    // Wide enough for the largest figures the schedule holds, and for its headers.
    const QFontMetrics bold = [this] {
        QFont f = font();
        f.setBold(true);
        return QFontMetrics(f);
    }();
    const QStringList headers = ScheduleLines::headers();
    // Samples used when there is no valid schedule to measure.
    long double largest = 100000;
    qint64 lastNumber = 360;
    if (m_schedule && m_schedule->isValid()) {
        const ScheduleTotals all = m_schedule->total(m_mode);
        // The widest money figure is taken from the largest of the totals and the amount, so every
        // row's figures fit.
        largest = std::max({std::fabs(all.payment), std::fabs(all.interest),
                            std::fabs(static_cast<long double>(m_schedule->inputs().amount))});
        lastNumber = m_schedule->paymentCount();
    }
    const QString money = NumberFormat::formatCurrency(largest);
    const QString number = QLocale().toString(lastNumber);
    const QString yearLabel = QStringLiteral("Year %1").arg(number);
    m_widths.clear();
    for (int c = 0; c < ScheduleLines::columnCount; ++c) {
        QString sample = money;
        // The Number column must hold a "Year N" label with N the last payment number, the Year
        // column only the bare number; every other column a money figure.
        if (c == ScheduleLines::Number)
            sample = yearLabel;
        else if (c == ScheduleLines::Year)
            sample = number;
        m_widths << std::max(bold.horizontalAdvance(sample), bold.horizontalAdvance(headers[c])) +
                        2 * cellPadding;
    }
}

QSize ScheduleTable::sizeHint() const
{
    int width = 0;
    for (int w : m_widths)
        width += w;
    // All columns side by side plus the scroll bar and frame, and a header with 16 lines below it.
    return {width + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
            headerHeight() + 16 * lineHeight()};
}

void ScheduleTable::updateScrollBars()
{
    int width = 0;
    for (int w : m_widths)
        width += w;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    const qint64 last = lastFirstLine();
    // setRange can move the bar's value and emit valueChanged; m_syncing keeps that from rewriting
    // m_first, and syncScrollBar then sets the value from m_first.
    m_syncing = true;
    verticalScrollBar()->setRange(0, static_cast<int>(std::min(last, scrollBarLimit)));
    verticalScrollBar()->setPageStep(visibleLineCount());
    m_syncing = false;
    syncScrollBar();
}

void ScheduleTable::syncScrollBar()
{
    const qint64 last = lastFirstLine();
    // The inverse of the constructor's mapping: with lines beyond the int range, m_first is scaled
    // down onto the bar.
    const int value =
        last <= scrollBarLimit
            ? static_cast<int>(m_first)
            : static_cast<int>(static_cast<long double>(m_first) * scrollBarLimit / last);
    m_syncing = true;
    verticalScrollBar()->setValue(value);
    m_syncing = false;
}

void ScheduleTable::scrollTo(qint64 first)
{
    m_first = std::clamp<qint64>(first, 0, lastFirstLine());
    syncScrollBar();
    viewport()->update();
}

void ScheduleTable::setCurrentLine(qint64 line)
{
    const qint64 count = m_lines.count();
    if (count == 0)
        return;
    line = std::clamp<qint64>(line, 0, count - 1);
    if (line < m_first)
        scrollTo(line);
    else if (line >= m_first + visibleLineCount())
        scrollTo(line - visibleLineCount() + 1);
    // The description, repaint and signal follow only a real change, so repeated keys at either
    // end emit nothing.
    if (line != m_current) {
        m_current = line;
        describeCurrent();
        viewport()->update();
        emit currentLineChanged(line);
    }
}

void ScheduleTable::describeCurrent()
{
    // Screen readers read the current line from the table's description.
    const QStringList texts = lineTexts(m_current);
    QStringList parts;
    const QStringList headers = ScheduleLines::headers();
    // Pairs each column header with its text, as "Header: text"; an empty table gives an empty
    // description.
    for (int c = 0; c < texts.size(); ++c)
        parts << headers[c] + QStringLiteral(": ") + texts[c];
    setAccessibleDescription(parts.join(QStringLiteral(", ")));
}

void ScheduleTable::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QPalette& pal = palette();
    const int h = lineHeight();
    // Columns start left of the viewport by the horizontal scroll offset.
    const int x0 = -horizontalScrollBar()->value();
    const int width = viewport()->width();

    // The header.
    QFont headerFont = font();
    headerFont.setBold(true);
    p.fillRect(QRect(0, 0, width, headerHeight()), pal.button());
    p.setPen(pal.color(QPalette::ButtonText));
    p.setFont(headerFont);
    const QStringList headers = ScheduleLines::headers();
    int x = x0;
    for (int c = 0; c < ScheduleLines::columnCount; ++c) {
        const QRect cell(x + cellPadding, 0, m_widths[c] - 2 * cellPadding, headerHeight());
        p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, headers[c]);
        x += m_widths[c];
    }
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(0, headerHeight() - 1, width, headerHeight() - 1);

    const qint64 count = m_lines.count();
    // One line more than fits is drawn so a partly visible bottom row is filled in.
    const qint64 last = std::min(count, m_first + visibleLineCount() + 1);
    QFont yearFont = font();
    yearFont.setBold(true);
    for (qint64 i = m_first; i < last; ++i) {
        const int y = headerHeight() + static_cast<int>(i - m_first) * h;
        const QRect row(0, y, width, h);
        const bool year = m_lines.line(i).kind == ScheduleLines::Kind::Year;
        QColor text = pal.color(QPalette::Text);
        if (i == m_current) {
            // The highlight follows the focus, in the active or inactive colours.
            p.fillRect(row, pal.brush(hasFocus() ? QPalette::Active : QPalette::Inactive,
                                      QPalette::Highlight));
            text = pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive,
                             QPalette::HighlightedText);
        } else if (year) {
            p.fillRect(row, pal.alternateBase());
        }
        p.setFont(year ? yearFont : font());
        p.setPen(text);
        const QStringList texts = m_lines.texts(i, m_mode);
        x = x0;
        for (int c = 0; c < ScheduleLines::columnCount; ++c) {
            const QRect cell(x + cellPadding, y, m_widths[c] - 2 * cellPadding, h);
            p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, texts[c]);
            x += m_widths[c];
        }
        if (year) {
            p.setPen(pal.color(QPalette::Mid));
            p.drawLine(0, y + h - 1, width, y + h - 1);
        }
    }
}

void ScheduleTable::keyPressEvent(QKeyEvent* event)
{
    const int page = visibleLineCount();
    switch (event->key()) {
    case Qt::Key_Down:
        setCurrentLine(m_current + 1);
        break;
    case Qt::Key_Up:
        setCurrentLine(m_current - 1);
        break;
    case Qt::Key_PageDown:
        setCurrentLine(m_current + page);
        break;
    case Qt::Key_PageUp:
        setCurrentLine(m_current - page);
        break;
    case Qt::Key_Home:
        setCurrentLine(0);
        break;
    case Qt::Key_End:
        // On an empty table this asks for line -1, which setCurrentLine ignores when there are no
        // lines.
        setCurrentLine(m_lines.count() - 1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ScheduleTable::mousePressEvent(QMouseEvent* event)
{
    // A click in the header gives a negative y and moves nothing; a click below the last line is
    // clamped to it by setCurrentLine.
    const int y = event->position().toPoint().y() - headerHeight();
    if (y >= 0)
        setCurrentLine(m_first + y / lineHeight());
    setFocus(Qt::MouseFocusReason);
}

void ScheduleTable::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A taller viewport lowers lastFirstLine, so the top line is clamped before the bars are
    // re-ranged.
    m_first = std::clamp<qint64>(m_first, 0, lastFirstLine());
    updateScrollBars();
}

void ScheduleTable::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes line height and widths; a new locale changes how numbers and money are
    // written, and so their widths.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange) {
        measureColumns();
        updateScrollBars();
    }
}

void ScheduleTable::scrollContentsBy(int, int)
{
    // Nothing is scrolled pixel by pixel: paintEvent reads the offsets itself, so a full repaint
    // is all that is needed.
    viewport()->update();
}
