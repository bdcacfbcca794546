/*
 * Shows two loans side by side for comparison: a summary table with a difference column, a chart
 * made on first need, and for each loan a schedule table beside a What If page of extra payments
 * and a solver. Inputs flow in through setLoan, which keeps the panel's figures with their extras
 * dropped; rebuild then joins them with the window's own stored extras, builds a new LoanSchedule,
 * hands it to table and chart, and refreshes the notes and summary. Changing the figures mode or
 * the years-only view only re-shows the existing schedules. Extras are kept in the settings file
 * each time they change and the window's place when it closes; export and printing read the
 * current schedules and mode.
 */
#include "schedule/ScheduleWindow.h"

#include "calc/LoanCalculation.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"
#include "platform/ProfileFile.h"
#include "schedule/ExtraPaymentsEditor.h"
#include "schedule/ExtraPaymentsStore.h"
#include "schedule/ScheduleChart.h"
#include "schedule/ScheduleCsv.h"
#include "schedule/SchedulePrinter.h"
#include "schedule/ScheduleTable.h"
#include "schedule/SolverPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The one section of the settings file that both the window's place and its extra payments are
// written under.
const char* ScheduleWindow::settingsSection = "ScheduleWindow";

namespace {

// Assumes TimeSavedRow is the last row; summaryNames must list the rows in the order of the row
// constants.
constexpr int SummaryRows = ScheduleWindow::TimeSavedRow + 1;

const char* const summaryNames[SummaryRows] = {"Payment",
                                               "Number of Payments",
                                               "Term",
                                               "Total Interest",
                                               "Total Paid",
                                               "Total Interest as Billed",
                                               "Total Paid as Billed",
                                               "Last Payment as Billed",
                                               "Extra Payments",
                                               "Interest Saved",
                                               "Payments Saved",
                                               "Time Saved"};

// Shown wherever a figure cannot be calculated.
const QString dash = QStringLiteral("\u2014");

// Used for the Term and Time Saved rows and for their differences.
QString years(long double value)
{
    return NumberFormat::formatFixed(value, 12, 2) + QStringLiteral(" years");
}

// The export shows its progress from this many rows on.
constexpr qint64 progressFrom = 100000;
// Rows written between updates of the progress dialog: an export of 250,000 rows updates it 13
// times.
constexpr qint64 rowsPerSlice = 20000;

int readInt(const ProfileFile& ini, const QString& key, bool* ok)
{
    // The C locale reads the numbers saveGeometryToSettings writes, whatever the user's locale; a
    // missing key reads as an empty string and leaves *ok false.
    return QLocale::c().toInt(
        ini.readString(QLatin1String(ScheduleWindow::settingsSection), key, QString()), ok);
}

} // namespace

ScheduleWindow::ScheduleWindow(const QString& settingsFolder, const QString& settingsName,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), m_settingsFolder(settingsFolder), m_settingsName(settingsName)
{
    setObjectName(QStringLiteral("frmSchedule"));
    setWindowTitle(QStringLiteral("Payment Schedule"));
    setAccessibleName(QStringLiteral("Payment Schedule"));
    // Each loan starts with a schedule of empty inputs, so showLoan and updateSummary have one to
    // read before setLoan is called.
    for (auto& s : m_schedules)
        s = std::make_unique<LoanSchedule>(ScheduleInputs{});
    buildControls();
    // Restored extras go into m_extras and the editors only; they reach a schedule at the loan's
    // next rebuild.
    restoreExtrasFromSettings();
    for (int loan = 1; loan <= 2; ++loan)
        showLoan(loan);
    updateSummary();
    // Runs last because it sets the sizes of m_upper, made in buildControls.
    restoreGeometryFromSettings();
}

ScheduleWindow::~ScheduleWindow() = default;

void ScheduleWindow::buildControls()
{
    auto* top = new QHBoxLayout;
    auto* modeLabel = new QLabel(QStringLiteral("&Figures:"), this);
    cbMode = new QComboBox(this);
    cbMode->setObjectName(QStringLiteral("cbMode"));
    cbMode->addItems({QStringLiteral("Exact"), QStringLiteral("As billed")});
    cbMode->setAccessibleName(QStringLiteral("Figures"));
    modeLabel->setBuddy(cbMode);
    chkYearsOnly = new QCheckBox(QStringLiteral("&Years only"), this);
    chkYearsOnly->setObjectName(QStringLiteral("chkYearsOnly"));
    chkYearsOnly->setAccessibleName(QStringLiteral("Years only"));
    btnExport = new QToolButton(this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setText(QStringLiteral("&Export CSV..."));
    btnExport->setAccessibleName(QStringLiteral("Export CSV"));
    btnExport->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnExport->setPopupMode(QToolButton::MenuButtonPopup);
    auto* exportMenu = new QMenu(btnExport);
    // Each menu entry exports its own fixed list of loan numbers, captured by value.
    const auto addExport = [this, exportMenu](const QString& text, QList<int> loans) {
        QAction* a = exportMenu->addAction(text);
        connect(a, &QAction::triggered, this, [this, loans] { exportCsv(loans); });
    };
    addExport(QStringLiteral("Both Loans..."), {1, 2});
    addExport(QStringLiteral("Loan 1..."), {1});
    addExport(QStringLiteral("Loan 2..."), {2});
    btnExport->setMenu(exportMenu);
    // The button itself, as opposed to its menu arrow, exports both loans.
    connect(btnExport, &QToolButton::clicked, this, [this] { exportCsv({1, 2}); });
    btnPreview = new QPushButton(QStringLiteral("Print Pre&view..."), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPreview->setAccessibleName(QStringLiteral("Print Preview"));
    btnPrint = new QPushButton(QStringLiteral("&Print..."), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setAccessibleName(QStringLiteral("Print"));
    connect(btnPrint, &QPushButton::clicked, this, [this] { print(); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { printPreview(); });
    top->addWidget(modeLabel);
    top->addWidget(cbMode);
    top->addSpacing(12);
    top->addWidget(chkYearsOnly);
    top->addStretch(1);
    top->addWidget(btnExport);
    top->addWidget(btnPreview);
    top->addWidget(btnPrint);
    // Index 1 is As billed, any other Exact; setMode writes the index back only when it differs,
    // so this does not loop.
    connect(cbMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        setMode(index == 1 ? LoanSchedule::Mode::AsBilled : LoanSchedule::Mode::Exact);
    });
    connect(chkYearsOnly, &QCheckBox::toggled, this, [this](bool on) { setYearsOnly(on); });

    tblSummary = new QTableWidget(SummaryRows, 3, this);
    tblSummary->setObjectName(QStringLiteral("tblSummary"));
    tblSummary->setAccessibleName(QStringLiteral("Summary"));
    tblSummary->setHorizontalHeaderLabels({QStringLiteral("Loan 1"), QStringLiteral("Loan 2"),
                                           QStringLiteral("Loan 2 \u2212 Loan 1")});
    QStringList names;
    for (const char* name : summaryNames)
        names << QLatin1String(name);
    tblSummary->setVerticalHeaderLabels(names);
    tblSummary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblSummary->setSelectionMode(QAbstractItemView::SingleSelection);
    tblSummary->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tblSummary->horizontalHeader()->setStretchLastSection(false);
    tblSummary->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row heights let showEvent take the whole summary's height from the vertical header's
    // length.
    tblSummary->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    tblSummary->setWordWrap(false);
    // Every cell gets an item now, because updateSummary and summaryRow use item(r, c) with no
    // check for null.
    for (int r = 0; r < SummaryRows; ++r) {
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tblSummary->setItem(r, c, item);
        }
    }
    tblSummary->setMinimumWidth(480);

    // Holds the chart's place in the splitter until chart() swaps the real chart in.
    m_chartPlace = new QWidget(this);
    m_chartPlace->setMinimumSize(320, 220);

    auto* upper = new QSplitter(Qt::Horizontal, this);
    m_upper = upper;
    upper->addWidget(tblSummary);
    upper->addWidget(m_chartPlace);
    upper->setStretchFactor(0, 1);
    upper->setStretchFactor(1, 1);

    auto* lower = new QSplitter(Qt::Horizontal, this);
    for (int i = 0; i < 2; ++i) {
        auto* side = new QWidget(lower);
        auto* column = new QVBoxLayout(side);
        column->setContentsMargins(0, 0, 0, 0);
        m_captions[i] = new QLabel(side);
        QFont bold = m_captions[i]->font();
        bold.setBold(true);
        m_captions[i]->setFont(bold);
        m_notes[i] = new QLabel(side);
        m_notes[i]->setObjectName(QStringLiteral("lblNote%1").arg(i + 1));
        m_notes[i]->setWordWrap(true);
        m_notes[i]->setAccessibleName(QStringLiteral("Loan %1 note").arg(i + 1));
        m_tabs[i] = new QTabWidget(side);
        m_tabs[i]->setObjectName(QStringLiteral("tabLoan%1").arg(i + 1));
        m_tabs[i]->setAccessibleName(QStringLiteral("Loan %1 pages").arg(i + 1));
        m_tabs[i]->setDocumentMode(true);
        m_tables[i] = new ScheduleTable(m_tabs[i]);
        m_tables[i]->setObjectName(QStringLiteral("tblSchedule%1").arg(i + 1));
        m_tables[i]->setAccessibleName(QStringLiteral("Loan %1 schedule").arg(i + 1));
        m_captions[i]->setBuddy(m_tables[i]);
        m_captions[i]->setText(QStringLiteral("Loan &%1").arg(i + 1));

        m_tabs[i]->tabBar()->setAccessibleName(QStringLiteral("Loan %1 pages").arg(i + 1));

        // What if: the extra payments beside the solving for one unknown. The page scrolls
        // rather than hold the window to its size.
        auto* scroll = new QScrollArea(m_tabs[i]);
        scroll->setObjectName(QStringLiteral("scrWhatIf%1").arg(i + 1));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setAccessibleName(QStringLiteral("Loan %1 what if").arg(i + 1));
        auto* whatIf = new QWidget(scroll);
        whatIf->setObjectName(QStringLiteral("pgWhatIf%1").arg(i + 1));
        scroll->setWidget(whatIf);
        auto* row = new QHBoxLayout(whatIf);
        // Loan numbers are 1-based throughout the window; arrays are indexed by loan - 1.
        m_extraEditors[i] = new ExtraPaymentsEditor(i + 1, whatIf);
        m_solvers[i] = new SolverPanel(i + 1, whatIf);
        row->addWidget(m_extraEditors[i], 1);
        row->addWidget(m_solvers[i], 1);
        const int loan = i + 1;
        // Every change in the editor goes through setExtras, which keeps, saves and rebuilds.
        connect(m_extraEditors[i], &ExtraPaymentsEditor::extrasChanged, this,
                [this, loan](const ExtraPayments& extras) { setExtras(loan, extras); });

        m_tabs[i]->addTab(m_tables[i], QStringLiteral("Schedule"));
        m_tabs[i]->addTab(scroll, QStringLiteral("What If"));
        column->addWidget(m_captions[i]);
        column->addWidget(m_notes[i]);
        column->addWidget(m_tabs[i], 1);
        lower->addWidget(side);
    }

    auto* panes = new QSplitter(Qt::Vertical, this);
    m_panes = panes;
    panes->addWidget(upper);
    panes->addWidget(lower);
    panes->setStretchFactor(0, 2);
    panes->setStretchFactor(1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(panes, 1);

    setTabOrder(cbMode, chkYearsOnly);
    setTabOrder(chkYearsOnly, btnExport);
    setTabOrder(btnExport, btnPreview);
    setTabOrder(btnPreview, btnPrint);
    setTabOrder(btnPrint, tblSummary);
    setTabOrder(tblSummary, m_tables[0]);
    setTabOrder(m_tables[0], m_tables[1]);
}

void ScheduleWindow::setLoan(int loan, const ScheduleInputs& inputs)
{
    // Expects loan to be 1 or 2. The panel's extras are dropped here; rebuild puts the window's
    // own extras in their place, and the solver sees the panel's figures alone.
    m_panelInputs[loan - 1] = inputs;
    m_panelInputs[loan - 1].extras = {};
    m_solvers[loan - 1]->setPanel(m_panelInputs[loan - 1]);
    rebuild(loan);
}

void ScheduleWindow::setHost(ScheduleHost* host)
{
    m_host = host;
    for (SolverPanel* solver : m_solvers)
        solver->setHost(host);
}

void ScheduleWindow::showWhatIf(int loan, bool whatIf)
{
    m_tabs[loan - 1]->setCurrentIndex(whatIf ? 1 : 0);
}

void ScheduleWindow::setExtras(int loan, const ExtraPayments& extras)
{
    m_extras[loan - 1] = extras;
    // Only a change from elsewhere is written into the editor, so the editor's own change is not
    // set back into it.
    if (m_extraEditors[loan - 1]->extras() != extras)
        m_extraEditors[loan - 1]->setExtras(extras);
    // Saving comes before rebuild so that any save failure is already set when showLoan builds the
    // status text.
    saveExtrasToSettings();
    rebuild(loan);
}

void ScheduleWindow::rebuild(int loan)
{
    ScheduleInputs inputs = m_panelInputs[loan - 1];
    inputs.extras = m_extras[loan - 1];
    // Table and chart keep only a pointer; moving next into m_schedules destroys the old schedule,
    // so both are handed the new one first.
    auto next = std::make_unique<LoanSchedule>(inputs);
    // The views let go of the old schedule before it goes.
    m_tables[loan - 1]->setSchedule(next.get(), m_mode, m_yearsOnly);
    if (m_chart)
        m_chart->setSchedule(loan, next.get(), m_mode);
    m_schedules[loan - 1] = std::move(next);
    // showLoan hands the same schedule to the views again, with the mode and view in force, and
    // updates the notes.
    showLoan(loan);
    updateSummary();
}

// No rebuild is needed: each schedule is shown in either mode. The summary stays as it is, since
// it shows the exact and billed rows whatever the mode.
void ScheduleWindow::setMode(LoanSchedule::Mode mode)
{
    m_mode = mode;
    if (cbMode->currentIndex() != (mode == LoanSchedule::Mode::AsBilled ? 1 : 0))
        cbMode->setCurrentIndex(mode == LoanSchedule::Mode::AsBilled ? 1 : 0);
    for (int loan = 1; loan <= 2; ++loan)
        showLoan(loan);
}

void ScheduleWindow::setYearsOnly(bool yearsOnly)
{
    m_yearsOnly = yearsOnly;
    if (chkYearsOnly->isChecked() != yearsOnly)
        chkYearsOnly->setChecked(yearsOnly);
    for (int loan = 1; loan <= 2; ++loan)
        showLoan(loan);
}

void ScheduleWindow::showLoan(int loan)
{
    const LoanSchedule& s = *m_schedules[loan - 1];
    // The loan's own failure is shown first; the billed failure only in As billed mode and only
    // when there is no other.
    QString note = s.failure();
    if (note.isEmpty() && m_mode == LoanSchedule::Mode::AsBilled)
        note = s.billedFailure();
    m_notes[loan - 1]->setText(note);
    m_notes[loan - 1]->setVisible(!note.isEmpty());
    m_captions[loan - 1]->setText(s.hasExtras()
                                      ? QStringLiteral("Loan &%1, with extra payments").arg(loan)
                                      : QStringLiteral("Loan &%1").arg(loan));

    // What the extras do, or why they are left out, under the editor.
    QString status;
    if (const ExtraPaymentOutcome* o = s.extraOutcome()) {
        const QLocale locale;
        status =
            o->paymentsSaved > 0 || o->interestSaved > 0
                ? QStringLiteral("Paid off with payment %1 of %2: %3 payments (%4 years) "
                                 "sooner, with %5 less interest.")
                      .arg(locale.toString(o->payoffNumber), locale.toString(o->plainPayoffNumber),
                           locale.toString(o->paymentsSaved),
                           NumberFormat::formatFixed(o->yearsSaved, 12, 2),
                           NumberFormat::formatCurrency(o->interestSaved))
                : QStringLiteral("Paid off with payment %1: the extras come too late to "
                                 "save anything.")
                      .arg(locale.toString(o->payoffNumber));
    } else if (!s.extrasFailure().isEmpty()) {
        status = s.extrasFailure();
    } else if (!m_extras[loan - 1].isEmpty() && !s.isValid()) {
        status = QStringLiteral("The extra payments are shown once the loan's figures can be "
                                "calculated.");
    }
    // A save failure is added to whatever status the loan has, in each loan's editor.
    if (!m_extrasSaveFailure.isEmpty())
        status += (status.isEmpty() ? QString() : QStringLiteral(" ")) + m_extrasSaveFailure;
    m_extraEditors[loan - 1]->setStatus(status);
    m_tables[loan - 1]->setSchedule(&s, m_mode, m_yearsOnly);
    if (m_chart)
        m_chart->setSchedule(loan, &s, m_mode);
}

ScheduleChart* ScheduleWindow::chart()
{
    // Made on first need; both schedules are handed over at once so it does not wait for a
    // rebuild.
    if (!m_chart) {
        m_chart = new ScheduleChart(this);
        m_chart->setObjectName(QStringLiteral("chtSchedule"));
        m_chart->setMinimumSize(320, 220);
        for (int loan = 1; loan <= 2; ++loan)
            m_chart->setSchedule(loan, m_schedules[loan - 1].get(), m_mode);
        // replaceWidget hands back the placeholder, which is deleted here; m_chartPlace is cleared
        // so nothing points at it.
        delete m_upper->replaceWidget(1, m_chart);
        m_chartPlace = nullptr;
        setTabOrder(tblSummary, m_chart);
    }
    return m_chart;
}

void ScheduleWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_panesPlaced) {
        // The whole summary in sight, the schedules below it.
        m_panesPlaced = true;
        // Header, all rows, a scroll bar and the frame: the height at which the summary needs no
        // vertical scrolling.
        const int summary = tblSummary->horizontalHeader()->sizeHint().height() +
                            tblSummary->verticalHeader()->length() +
                            tblSummary->horizontalScrollBar()->sizeHint().height() +
                            2 * tblSummary->frameWidth();
        const int total = m_panes->height();
        // The summary gets its full height only when that leaves the schedules more room than it:
        // with a summary of 300, a height of 700 gives 300 and 400; at 500 the 2:3 stretch factors
        // stay.
        if (total > 2 * summary)
            m_panes->setSizes({summary, total - summary});
    }
    if (!m_chart)
        QTimer::singleShot(0, this, [this] { chart(); });
}

QStringList ScheduleWindow::summaryRow(int row) const
{
    QStringList texts;
    // The three cells' texts as shown, Loan 1, Loan 2 and the difference.
    for (int c = 0; c < 3; ++c)
        texts << tblSummary->item(row, c)->text();
    return texts;
}

void ScheduleWindow::updateSummary()
{
    const auto money = [](long double v) { return NumberFormat::formatCurrency(v); };
    const auto rounded = [](long double v) { return NumberFormat::roundCurrency(v); };
    // One row of figures per loan, kept apart from the texts, for the difference column; rows a
    // loan cannot fill stay 0 but then show no difference.
    std::array<std::array<long double, SummaryRows>, 2> values{};
    for (int i = 0; i < 2; ++i) {
        const LoanSchedule& s = *m_schedules[i];
        const bool valid = s.isValid();
        const bool billed = valid && s.billedFailure().isEmpty();
        QStringList texts(SummaryRows, dash);
        if (valid) {
            const ScheduleInputs& in = s.inputs();
            // The panel's own figures: its payment and the totals it shows.
            const LoanCalculation::Totals panel =
                LoanCalculation::totals(in.payment, in.payments, in.amount);
            // Fills the first five rows in order, Payment through Total Paid; the rest stay 0.
            // Money is rounded as shown, so each difference is between the figures on screen. Term
            // is payments over payments a year, e.g. 360 / 12 = 30.
            values[i] = {rounded(in.payment), static_cast<long double>(in.payments),
                         static_cast<long double>(in.payments) / s.paymentsPerYear(),
                         rounded(panel.interestPaid), rounded(panel.totalPaid)};
            texts[PaymentRow] = money(in.payment);
            texts[CountRow] = QLocale().toString(in.payments);
            texts[TermRow] = LoanCalculation::termText(in.payments, in.code);
            texts[InterestRow] = money(panel.interestPaid);
            texts[PaidRow] = money(panel.totalPaid);
            // With no extras, the extra rows show nothing saved rather than a dash.
            texts[ExtraRow] = money(0);
            texts[InterestSavedRow] = money(0);
            texts[PaymentsSavedRow] = QLocale().toString(0);
            texts[TimeSavedRow] = years(0);
            // With extras: the loan as they pay it off, and what they save against it.
            if (const ExtraPaymentOutcome* o = s.extraOutcome()) {
                values[i][CountRow] = o->payoffNumber;
                values[i][TermRow] =
                    static_cast<long double>(o->payoffNumber) / s.paymentsPerYear();
                values[i][InterestRow] = rounded(o->totalInterest);
                values[i][PaidRow] = rounded(o->totalPaid);
                values[i][ExtraRow] = rounded(o->totalExtra);
                values[i][InterestSavedRow] = rounded(o->interestSaved);
                values[i][PaymentsSavedRow] = o->paymentsSaved;
                values[i][TimeSavedRow] = o->yearsSaved;
                texts[CountRow] = QLocale().toString(o->payoffNumber);
                texts[TermRow] = LoanCalculation::termText(o->payoffNumber, in.code);
                texts[InterestRow] = money(o->totalInterest);
                texts[PaidRow] = money(o->totalPaid);
                texts[ExtraRow] = money(o->totalExtra);
                texts[InterestSavedRow] = money(o->interestSaved);
                texts[PaymentsSavedRow] = QLocale().toString(o->paymentsSaved);
                texts[TimeSavedRow] = years(o->yearsSaved);
            }
        }
        // The billed rows need a valid loan whose billed figures have no failure; the last billed
        // payment is read from the row of the final payment.
        if (billed) {
            const ScheduleTotals t = s.total(LoanSchedule::Mode::AsBilled);
            const ScheduleRow last = s.row(s.paymentCount(), LoanSchedule::Mode::AsBilled);
            values[i][BilledInterestRow] = t.interest;
            values[i][BilledPaidRow] = t.payment;
            values[i][BilledLastRow] = last.payment;
            texts[BilledInterestRow] = money(t.interest);
            texts[BilledPaidRow] = money(t.payment);
            texts[BilledLastRow] = money(last.payment);
        }
        for (int r = 0; r < SummaryRows; ++r)
            tblSummary->item(r, i)->setText(texts[r]);
    }
    // The difference is Loan 2 minus Loan 1, shown only when both loans have the row's figures;
    // billed rows need both loans' billed figures.
    const bool bothValid = m_schedules[0]->isValid() && m_schedules[1]->isValid();
    const bool bothBilled = bothValid && m_schedules[0]->billedFailure().isEmpty() &&
                            m_schedules[1]->billedFailure().isEmpty();
    for (int r = 0; r < SummaryRows; ++r) {
        const bool billedRow = r >= BilledInterestRow && r <= BilledLastRow;
        QString text = dash;
        if (billedRow ? bothBilled : bothValid) {
            const long double d = values[1][r] - values[0][r];
            // Counts are shown as whole numbers, terms and time as years, everything else as
            // money.
            if (r == CountRow || r == PaymentsSavedRow)
                text = QLocale().toString(static_cast<qint64>(d));
            else if (r == TermRow || r == TimeSavedRow)
                text = years(d);
            else
                text = money(d);
        }
        tblSummary->item(r, 2)->setText(text);
    }
}

void ScheduleWindow::exportCsv(const QList<int>& loans)
{
    SaveRequest request;
    request.title = QStringLiteral("Export CSV");
    request.filters = {{QStringLiteral("CSV files (*.csv)"), QStringLiteral("*.csv")},
                       {QStringLiteral("All files (*.*)"), QStringLiteral("*.*")}};
    // A single loan gets a name with its number, such as loan2-schedule.csv; more than one gets
    // schedules.csv.
    request.fileName = loans.size() == 1 ? QStringLiteral("loan%1-schedule.csv").arg(loans[0])
                                         : QStringLiteral("schedules.csv");
    request.overwritePrompt = true;
    request.pathMustExist = true;
    request.parent = this;
    const SaveAnswer answer = Dialogs::save(request);
    // A cancelled dialog or an empty name exports nothing.
    if (answer.accepted && !answer.fileName.isEmpty())
        exportTo(answer.fileName, loans);
}

bool ScheduleWindow::exportTo(const QString& fileName, const QList<int>& loans)
{
    QList<ScheduleCsv::Part> parts;
    // Loans whose figures cannot be calculated are left out of the file.
    for (int loan : loans) {
        if (m_schedules[loan - 1]->isValid())
            parts.append({loan, m_schedules[loan - 1].get()});
    }
    ScheduleCsv csv(parts, m_mode);
    // Shows the file's own error text and returns false, for each failure after the dialog.
    const auto fail = [&] {
        MessageRequest box;
        box.caption = QStringLiteral("Export CSV");
        box.text = QStringLiteral("The schedule could not be saved to %1: %2")
                       .arg(QDir::toNativeSeparators(fileName), csv.errorString());
        box.icon = MessageIcon::Error;
        box.parent = this;
        Dialogs::message(box);
        return false;
    };
    if (!csv.open(fileName))
        return fail();
    std::unique_ptr<QProgressDialog> progress;
    // Small exports run without a dialog; from progressFrom rows the progress is shown on a scale
    // of 0 to 1000.
    if (csv.rowCount() >= progressFrom) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Exporting the schedule..."),
                                                     QStringLiteral("Cancel"), 0, 1000, this);
        progress->setWindowTitle(QStringLiteral("Export CSV"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    while (!csv.atEnd()) {
        if (!csv.writeSome(rowsPerSlice)) {
            csv.cancel();
            return fail();
        }
        if (progress) {
            // For example, 40,000 of 250,000 rows written shows 160.
            progress->setValue(static_cast<int>(csv.rowsWritten() * 1000 / csv.rowCount()));
            // Lets the dialog paint and its Cancel button be pressed between slices.
            QCoreApplication::processEvents();
            if (progress->wasCanceled()) {
                // Cancelling by the user drops the file and shows no message; a failed write drops
                // it and does.
                csv.cancel();
                return false;
            }
        }
    }
    // Only a commit that succeeds completes the export.
    if (!csv.commit())
        return fail();
    return true;
}

bool ScheduleWindow::printTo(QPrinter& printer)
{
    // The summary is passed as texts exactly as the table shows them.
    SchedulePrinter::Summary summary;
    for (const char* name : summaryNames)
        summary.rowNames << QLatin1String(name);
    for (int c = 0; c < 3; ++c)
        summary.columnNames << tblSummary->horizontalHeaderItem(c)->text();
    for (int r = 0; r < SummaryRows; ++r)
        summary.cells << summaryRow(r);
    // chart() makes the chart if it does not exist yet, since the first page prints it.
    const SchedulePrinter printing(summary, chart(), {m_schedules[0].get(), m_schedules[1].get()},
                                   m_mode);
    return printing.print(printer);
}

void ScheduleWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
}

void ScheduleWindow::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // Each paint request builds the pages again from the current figures.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { printTo(*p); });
    preview.exec();
}

void ScheduleWindow::closeEvent(QCloseEvent* event)
{
    saveGeometryToSettings();
    event->accept();
}

void ScheduleWindow::restoreGeometryFromSettings()
{
    QRect saved;
    bool maximized = false;
    try {
        const ProfileFile ini(m_settingsFolder, m_settingsName);
        // All four keys must read as numbers, or the saved place is dropped; Maximized reuses
        // ok[0] and needs both a number and a nonzero value.
        bool ok[4] = {};
        saved = QRect(readInt(ini, QStringLiteral("Left"), &ok[0]),
                      readInt(ini, QStringLiteral("Top"), &ok[1]),
                      readInt(ini, QStringLiteral("Width"), &ok[2]),
                      readInt(ini, QStringLiteral("Height"), &ok[3]));
        if (!(ok[0] && ok[1] && ok[2] && ok[3]))
            saved = QRect();
        maximized = readInt(ini, QStringLiteral("Maximized"), &ok[0]) != 0 && ok[0];
    } catch (...) {
        // Any failure to read the file leaves the default place.
        saved = QRect();
    }
    // A place that no screen shows any more (a screen since taken away) is dropped.
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(saved);
    // A place smaller than 200 by 150 is dropped along with one no screen shows.
    if (saved.isValid() && saved.width() >= 200 && saved.height() >= 150 && onScreen) {
        resize(saved.size());
        move(saved.topLeft());
    } else {
        // Wide enough for both schedules' columns side by side, within the screen.
        QSize size(1400, 820);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size());
        resize(size);
        // The upper splitter is divided 9 to 11 only for the default place: at 1400 wide, 630 for
        // the summary and 770 for the chart.
        m_upper->setSizes({size.width() * 9 / 20, size.width() * 11 / 20});

        // Centered on the owner's frame, but never above or left of the screen's origin.
        if (QWidget* owner = parentWidget()) {
            const QRect o = owner->frameGeometry();
            move(std::max(0, o.center().x() - size.width() / 2),
                 std::max(0, o.center().y() - size.height() / 2));
        }
    }
    // Maximizing after the place is set leaves that place as the window's normal geometry.
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void ScheduleWindow::restoreExtrasFromSettings()
{
    // Stored extras that do not read are left out; the rest comes back.
    try {
        const ProfileFile ini(m_settingsFolder, m_settingsName);
        for (int loan = 1; loan <= 2; ++loan) {
            m_extras[loan - 1] =
                ExtraPaymentsStore::read(ini, QLatin1String(settingsSection), loan);
            // A loan whose stored extras report a problem starts with none; the other loan keeps
            // its own.
            if (!m_extras[loan - 1].problem().isEmpty())
                m_extras[loan - 1] = {};
            // Each editor is given its loan's extras, empty ones included.
            m_extraEditors[loan - 1]->setExtras(m_extras[loan - 1]);
        }
    } catch (...) {
    }
}

void ScheduleWindow::saveExtrasToSettings()
{
    // Only this window's own keys are written; a file that cannot be written is said beside the
    // extras, which stay in force until the window closes.
    m_extrasSaveFailure.clear();
    try {
        ProfileFile ini(m_settingsFolder, m_settingsName);
        for (int loan = 1; loan <= 2; ++loan)
            ExtraPaymentsStore::write(ini, QLatin1String(settingsSection), loan,
                                      m_extras[loan - 1]);
        ini.save();
    } catch (const Exception& e) {
        // The message is shown by showLoan, which runs in the rebuild after setExtras.
        m_extrasSaveFailure =
            QStringLiteral("The extra payments could not be kept for the next start: %1")
                .arg(e.message());
    } catch (...) {
        m_extrasSaveFailure =
            QStringLiteral("The extra payments could not be kept for the next start.");
    }
}

void ScheduleWindow::saveGeometryToSettings() const
{
    // Only this window's own section is written; every other line of the file stays. A file
    // that cannot be written costs the window its place, nothing else.
    try {
        ProfileFile ini(m_settingsFolder, m_settingsName);
        // When maximized the normal place is kept, so a restored window comes back to that place,
        // maximized again.
        const QRect g = isMaximized() ? normalGeometry() : geometry();
        const QString section = QLatin1String(settingsSection);
        // Written in the C locale, as readInt expects.
        const QLocale c = QLocale::c();
        ini.writeString(section, QStringLiteral("Left"), c.toString(g.x()));
        ini.writeString(section, QStringLiteral("Top"), c.toString(g.y()));
        ini.writeString(section, QStringLiteral("Width"), c.toString(g.width()));
        ini.writeString(section, QStringLiteral("Height"), c.toString(g.height()));
        ini.writeString(section, QStringLiteral("Maximized"),
                        isMaximized() ? QStringLiteral("1") : QStringLiteral("0"));
        ini.save();
    } catch (...) {
    }
}
