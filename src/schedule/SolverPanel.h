#pragma once

#include "schedule/LoanSchedule.h"
#include "schedule/LoanSolver.h"
#include "schedule/ScheduleHost.h"

#include <QGroupBox>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Solves one loan for its one unknown: the user picks the amount, the number of payments, the
// annual rate or the payment; the other three, filled in from the panel and open to change,
// give it with the loan's frequency (LoanSolver). The solved figure stands beside the panel's
// own, and a button puts it into the panel's field through the host, as if typed there. A
// figure that cannot be found, or a given that does not read, is said in one line.
class SolverPanel : public QGroupBox
{
    Q_OBJECT

public:
    using Unknown = ScheduleHost::Field;

    // loan: 1 or 2, for the controls' names and the host.
    explicit SolverPanel(int loan, QWidget* parent = nullptr);

    void setHost(ScheduleHost* host);
    // The panel's figures. The givens are filled in afresh whenever they change.
    void setPanel(const ScheduleInputs& inputs);

    Unknown unknown() const;
    void setUnknown(Unknown unknown);

    // The last solve, and the value that the copy button puts into the panel.
    const LoanSolver::Solution& solution() const { return m_solution; }
    // Money as the currency field reads its typed cents, so that the copy is what typing gives.
    std::optional<long double> valueForPanel() const { return m_forPanel; }
    // The line under the figures: the solved figure's details or why there is none.
    QString message() const;

private:
    // The panel's figure as a given's text.
    QString panelText(int index) const;
    void fillGivens();
    void solve();
    void copyToPanel();
    QLineEdit* field(Unknown which) const { return m_fields[static_cast<int>(which)]; }

    int m_loan;
    ScheduleHost* m_host = nullptr;
    std::optional<ScheduleInputs> m_panel;
    LoanSolver::Solution m_solution;
    std::optional<long double> m_forPanel;
    bool m_filling = false;

    QComboBox* cbSolveFor = nullptr;
    std::array<QLineEdit*, 4> m_fields{};
    std::array<QLabel*, 4> m_panelFigures{};
    QLabel* lblFrequency = nullptr;
    QLabel* lblSolved = nullptr;
    QPushButton* btnCopy = nullptr;
};
