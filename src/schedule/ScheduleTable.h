#pragma once

#include "schedule/ScheduleLines.h"

#include <QAbstractScrollArea>

// One loan's schedule as a table that draws only the lines in sight, taken from the schedule's
// closed forms: a schedule of two thousand million payments scrolls like one of 360. Year lines
// stand out in bold on their own background. The arrow keys, Page Up/Down and Home/End move the
// current line.
class ScheduleTable : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ScheduleTable(QWidget* parent = nullptr);

    // Shows a schedule (or none); the table keeps a pointer, the caller keeps the schedule.
    void setSchedule(const LoanSchedule* schedule, LoanSchedule::Mode mode, bool yearsOnly);
    const ScheduleLines& lines() const { return m_lines; }

    qint64 currentLine() const { return m_current; }
    void setCurrentLine(qint64 line);
    qint64 firstVisibleLine() const { return m_first; }
    int visibleLineCount() const;
    // The texts of a line as drawn.
    QStringList lineTexts(qint64 line) const;

    QSize sizeHint() const override;

signals:
    void currentLineChanged(qint64 line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int lineHeight() const;
    int headerHeight() const { return lineHeight() + 2; }
    qint64 lastFirstLine() const;
    void measureColumns();
    void updateScrollBars();
    void scrollTo(qint64 first);
    void syncScrollBar();
    void describeCurrent();

    const LoanSchedule* m_schedule = nullptr;
    LoanSchedule::Mode m_mode = LoanSchedule::Mode::Exact;
    ScheduleLines m_lines;
    QList<int> m_widths;
    qint64 m_first = 0;
    qint64 m_current = 0;
    bool m_syncing = false;
};
