#pragma once

#include "schedule/LoanSchedule.h"

#include <QChartView>

#include <array>

class QLineSeries;
class QValueAxis;

// The remaining balance and the cumulative interest of both loans over the years, sampled at
// most a few hundred times however long the loans run. Its colours follow the window's palette,
// light or dark.
class ScheduleChart : public QChartView
{
    Q_OBJECT

public:
    explicit ScheduleChart(QWidget* parent = nullptr);

    // Loan 1 or 2; a null or failing schedule leaves that loan's lines empty.
    void setSchedule(int loan, const LoanSchedule* schedule, LoanSchedule::Mode mode);

    static constexpr int samplesWanted = 400;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyPalette();
    void rescale();

    std::array<const LoanSchedule*, 2> m_schedules{};
    std::array<QLineSeries*, 2> m_balance{};
    std::array<QLineSeries*, 2> m_interest{};
    QValueAxis* m_years = nullptr;
    QValueAxis* m_money = nullptr;
};
