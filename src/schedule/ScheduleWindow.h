#pragma once

#include "schedule/LoanSchedule.h"
#include "schedule/ScheduleView.h"

#include <QWidget>

#include <array>
#include <memory>

class ExtraPaymentsEditor;
class QCheckBox;
class QComboBox;
class QTabWidget;
class QLabel;
class QPrinter;
class QPushButton;
class QTableWidget;
class QToolButton;
class ScheduleChart;
class ScheduleTable;
class SolverPanel;

// The payment schedules of both loans side by side, with a summary of each and their
// difference, and a chart of their balances and interest. The main window hands it each loan's
// inputs whenever a panel recalculates. Beside each schedule, "What If": the loan's extra
// payments, which the schedule, the summary and the chart then show, and the solving of the
// loan for one unknown figure, which can be copied back into the panel. Its size and place and
// the loans' extra payments are kept in the settings file under a section of its own; the
// panels and their keys are never touched.
class ScheduleWindow : public QWidget, public ScheduleView
{
    Q_OBJECT

public:
    // settingsFolder and settingsName: where the settings file lives.
    ScheduleWindow(const QString& settingsFolder, const QString& settingsName,
                   QWidget* parent = nullptr);
    ~ScheduleWindow() override;

    QWidget* widget() override { return this; }
    void setLoan(int loan, const ScheduleInputs& inputs) override;
    void setHost(ScheduleHost* host) override;
    const LoanSchedule& schedule(int loan) const { return *m_schedules[loan - 1]; }

    LoanSchedule::Mode mode() const { return m_mode; }
    void setMode(LoanSchedule::Mode mode);
    void setYearsOnly(bool yearsOnly);

    ScheduleTable* table(int loan) const { return m_tables[loan - 1]; }
    ExtraPaymentsEditor* extrasEditor(int loan) const { return m_extraEditors[loan - 1]; }
    SolverPanel* solverPanel(int loan) const { return m_solvers[loan - 1]; }
    // Shows the schedule or the "What If" page of a loan.
    void showWhatIf(int loan, bool whatIf);

    // A loan's extra payments: shown with its schedule and kept in the settings file.
    const ExtraPayments& extras(int loan) const { return m_extras[loan - 1]; }
    void setExtras(int loan, const ExtraPayments& extras);

    // The summary's rows, top to bottom.
    enum SummaryRow
    {
        PaymentRow,
        CountRow,
        TermRow,
        InterestRow,
        PaidRow,
        BilledInterestRow,
        BilledPaidRow,
        BilledLastRow,
        ExtraRow,
        InterestSavedRow,
        PaymentsSavedRow,
        TimeSavedRow
    };

    // The summary's texts: per row, loan 1, loan 2 and the difference.
    QStringList summaryRow(int row) const;

    // Asks for a file through the Save dialog and writes the loans' schedules (1, 2 or both).
    void exportCsv(const QList<int>& loans);
    // Writes the file; a long export shows its progress and can be cancelled. A failure says
    // why in a message and leaves an existing file as it was.
    bool exportTo(const QString& fileName, const QList<int>& loans);

    bool printTo(QPrinter& printer);
    void print();
    void printPreview();

    static const char* settingsSection;

    // The chart, made once the window has first been drawn (it is the dearest part to make).
    ScheduleChart* chart();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void showLoan(int loan);
    void updateSummary();
    void rebuild(int loan);
    void restoreGeometryFromSettings();
    void saveGeometryToSettings() const;
    void restoreExtrasFromSettings();
    void saveExtrasToSettings();

    QString m_settingsFolder;
    QString m_settingsName;
    std::array<std::unique_ptr<LoanSchedule>, 2> m_schedules;
    std::array<ScheduleInputs, 2> m_panelInputs;
    std::array<ExtraPayments, 2> m_extras;
    QString m_extrasSaveFailure;
    ScheduleHost* m_host = nullptr;
    LoanSchedule::Mode m_mode = LoanSchedule::Mode::Exact;
    bool m_yearsOnly = false;

    QComboBox* cbMode = nullptr;
    QCheckBox* chkYearsOnly = nullptr;
    QToolButton* btnExport = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnPreview = nullptr;
    QTableWidget* tblSummary = nullptr;
    ScheduleChart* m_chart = nullptr;
    QWidget* m_chartPlace = nullptr;
    class QSplitter* m_upper = nullptr;
    class QSplitter* m_panes = nullptr;
    bool m_panesPlaced = false;
    std::array<QLabel*, 2> m_captions{};
    std::array<QLabel*, 2> m_notes{};
    std::array<ScheduleTable*, 2> m_tables{};
    std::array<QTabWidget*, 2> m_tabs{};
    std::array<ExtraPaymentsEditor*, 2> m_extraEditors{};
    std::array<SolverPanel*, 2> m_solvers{};
};

// The entry of the schedule window's module; programs with the window built in hand it to
// ScheduleModule::setBuiltIn.
extern "C" Q_DECL_EXPORT ScheduleView* kestravaNewScheduleWindow(const QString& settingsFolder,
                                                                 const QString& settingsName,
                                                                 QWidget* parent);
