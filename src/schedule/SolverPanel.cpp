/*
 * Builds the group box that solves one loan for whichever of its four figures the combo box names,
 * with the panel's own figures shown beside the editable givens. setPanel stores the panel's
 * inputs, refills the editable givens only when the panel's figures changed, and solves again.
 * solve reads the three givens, runs LoanSolver with the panel's frequency code, writes the result
 * into the read-only field of the unknown, and keeps the value that the copy button hands to the
 * host. m_filling is set around every text the code writes itself, so those writes do not start
 * another solve.
 */
#include "schedule/SolverPanel.h"

#include "calc/FrequencyTable.h"
#include "platform/NumEdit.h"
#include "platform/NumberFormat.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

using Unknown = SolverPanel::Unknown;
using Status = LoanSolver::Status;

// Each table below is read by the same index as Unknown, because field() and the combo box cast
// between Unknown and int, so their order must follow Unknown's enumerators.
constexpr int fieldCount = 4;

const char* const fieldNames[fieldCount] = {"Amount", "Payments", "Rate", "Payment"};
// Access keys apart from the window's and the extra payments' own.
const char* const captions[fieldCount] = {"&Amount", "Num&ber of payments", "Annua&l rate (%)",
                                          "Paymen&t"};
const char* const accessible[fieldCount] = {"amount", "number of payments", "annual rate",
                                            "payment"};
const char* const choices[fieldCount] = {"Amount", "Number of Payments", "Annual Rate", "Payment"};

// Rounds to cents before grouping, so a given filled from the panel reads back as the same cents.
QString money(long double v)
{
    return NumberFormat::formatGrouped(NumberFormat::roundCurrency(v), 2);
}

QString rateText(long double rate, int decimals)
{
    return NumberFormat::formatFixed(rate, 15, decimals);
}

} // namespace

SolverPanel::SolverPanel(int loan, QWidget* parent)
    : QGroupBox(QStringLiteral("Solve for One Unknown"), parent), m_loan(loan)
{
    // The loan number goes into every object name, so the two loans' panels never share a name.
    setObjectName(QStringLiteral("grpSolve%1").arg(loan));
    const QString prefix = QStringLiteral("Loan %1 ").arg(loan);
    cbSolveFor = new QComboBox(this);
    cbSolveFor->setObjectName(QStringLiteral("cbSolveFor%1").arg(loan));
    cbSolveFor->setAccessibleName(prefix + QStringLiteral("solve for"));
    for (const char* choice : choices)
        cbSolveFor->addItem(QLatin1String(choice));
    auto* solveFor = new QLabel(QStringLiteral("&Solve for:"), this);
    solveFor->setBuddy(cbSolveFor);
    lblFrequency = new QLabel(this);
    lblFrequency->setObjectName(QStringLiteral("lblSolveFrequency%1").arg(loan));

    auto* grid = new QGridLayout;
    auto* panelHeader = new QLabel(QStringLiteral("Panel"), this);
    grid->addWidget(panelHeader, 0, 2, Qt::AlignRight);
    for (int i = 0; i < fieldCount; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(
            QStringLiteral("edtSolve%1%2").arg(QLatin1String(fieldNames[i])).arg(loan));
        edit->setAccessibleName(prefix + QLatin1String(accessible[i]));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The sample is wide enough for a seven-digit figure with seven decimals, which is the
        // widest text a solved rate shows (rateText with 7 decimals), plus a small margin.
        edit->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0,000,000.0000000")) +
                            12);
        auto* caption = new QLabel(QLatin1String(captions[i]), this);
        caption->setBuddy(edit);
        auto* figure = new QLabel(this);
        figure->setObjectName(
            QStringLiteral("lblPanel%1%2").arg(QLatin1String(fieldNames[i])).arg(loan));
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        figure->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("$0,000,000.00")));
        grid->addWidget(caption, i + 1, 0);
        grid->addWidget(edit, i + 1, 1);
        grid->addWidget(figure, i + 1, 2);
        m_fields[i] = edit;
        m_panelFigures[i] = figure;
        // Typing into a given re-solves at once, but text that the code writes while m_filling is
        // set does not.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_filling)
                solve();
        });
    }
    grid->setColumnStretch(3, 1);

    lblSolved = new QLabel(this);
    lblSolved->setObjectName(QStringLiteral("lblSolved%1").arg(loan));
    lblSolved->setAccessibleName(prefix + QStringLiteral("solved figure"));
    lblSolved->setWordWrap(true);
    lblSolved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnCopy = new QPushButton(QStringLiteral("&Copy to Loan %1 Panel").arg(loan), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy%1").arg(loan));
    btnCopy->setAccessibleName(QStringLiteral("Copy to Loan %1 panel").arg(loan));
    btnCopy->setToolTip(QStringLiteral("Puts the solved figure into the panel's field and "
                                       "recalculates the loan, as if it were typed there."));

    auto* top = new QHBoxLayout;
    top->addWidget(solveFor);
    top->addWidget(cbSolveFor);
    top->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnCopy);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblFrequency);
    layout->addLayout(grid);
    layout->addWidget(lblSolved, 1, Qt::AlignTop);
    layout->addLayout(bottom);

    setTabOrder(cbSolveFor, m_fields[0]);
    for (int i = 1; i < fieldCount; ++i)
        setTabOrder(m_fields[i - 1], m_fields[i]);
    setTabOrder(m_fields[fieldCount - 1], btnCopy);

    // The previous unknown, the one read-only field other than the new index, becomes a given
    // again and gets the panel's figure back. m_filling stops each setText from solving, so only
    // the one solve at the end runs.
    connect(cbSolveFor, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The figure solved so far becomes a given again: the panel's.
        m_filling = true;
        for (int i = 0; i < fieldCount; ++i) {
            if (m_fields[i]->isReadOnly() && i != index) {
                m_fields[i]->setReadOnly(false);
                m_fields[i]->setText(panelText(i));
            }
        }
        m_fields[index]->setReadOnly(true);
        m_filling = false;
        solve();
    });
    connect(btnCopy, &QPushButton::clicked, this, [this] { copyToPanel(); });
    // Payment is the first unknown. No panel is set yet, so the closing solve shows only the dash.
    m_fields[static_cast<int>(Unknown::Payment)]->setReadOnly(true);
    cbSolveFor->setCurrentIndex(static_cast<int>(Unknown::Payment));
    solve();
}

void SolverPanel::setHost(ScheduleHost* host)
{
    m_host = host;
    solve();
}

SolverPanel::Unknown SolverPanel::unknown() const
{
    return static_cast<Unknown>(cbSolveFor->currentIndex());
}

void SolverPanel::setUnknown(Unknown unknown)
{
    cbSolveFor->setCurrentIndex(static_cast<int>(unknown));
}

QString SolverPanel::message() const
{
    return lblSolved->text();
}

void SolverPanel::setPanel(const ScheduleInputs& inputs)
{
    // Only the five figures are compared, and failure is left out. A recalculation that leaves
    // them unchanged keeps whatever the user typed into the givens.
    const bool changed = !m_panel || m_panel->amount != inputs.amount ||
                         m_panel->annualRate != inputs.annualRate ||
                         m_panel->payments != inputs.payments || m_panel->code != inputs.code ||
                         m_panel->payment != inputs.payment;
    m_panel = inputs;
    const bool computed = inputs.failure.isEmpty();
    m_panelFigures[0]->setText(NumberFormat::formatCurrency(inputs.amount));
    // When the panel reports a failure, its payment count and payment were not computed, so they
    // show blank.
    m_panelFigures[1]->setText(computed ? QLocale().toString(inputs.payments) : QString());
    m_panelFigures[2]->setText(rateText(inputs.annualRate, 3));
    m_panelFigures[3]->setText(computed ? NumberFormat::formatCurrency(inputs.payment) : QString());
    // The code is clamped to the table's range, so an out-of-range code shows the first or last
    // row's text instead of reading past the table.
    lblFrequency->setText(
        QStringLiteral("Frequency: %1")
            .arg(QLatin1String(
                FrequencyTable::rows[std::clamp(inputs.code, 0,
                                                static_cast<qint32>(FrequencyTable::rows.size()) -
                                                    1)]
                    .text)));
    if (changed)
        fillGivens();
    solve();
}

// Gives the same texts that the panel figures show, but without the currency sign, so they can be
// read back as givens.
QString SolverPanel::panelText(int index) const
{
    if (!m_panel)
        return {};
    const ScheduleInputs& in = *m_panel;
    const bool computed = in.failure.isEmpty();
    switch (static_cast<Unknown>(index)) {
    case Unknown::Amount:
        return money(in.amount);
    case Unknown::Payments:
        return computed ? QString::number(in.payments) : QString();
    case Unknown::Rate:
        return rateText(in.annualRate, 3);
    case Unknown::Payment:
        return computed ? money(in.payment) : QString();
    }
    return {};
}

// Only the editable givens are refilled, and the read-only unknown keeps its solved text. The
// earlier m_filling is restored rather than cleared, so a caller that is already filling stays
// guarded.
void SolverPanel::fillGivens()
{
    const bool filling = m_filling;
    m_filling = true;
    for (int i = 0; i < fieldCount; ++i) {
        if (!m_fields[i]->isReadOnly())
            m_fields[i]->setText(panelText(i));
    }
    m_filling = filling;
}

void SolverPanel::solve()
{
    // The old solution and copy value are cleared first, so every early return below leaves the
    // copy button disabled.
    m_forPanel.reset();
    m_solution = {};
    const Unknown which = unknown();
    const auto given = [&](Unknown w) { return field(w)->text(); };
    QString problem;
    // The unknown is skipped and reading stops after the first problem, so only the first given
    // that does not read is reported. Skipped or bad givens count as 0, and those zeros never
    // reach the solver.
    const auto readMoney = [&](Unknown w, const char* name) -> long double {
        if (w == which || !problem.isEmpty())
            return 0;
        const std::optional<long double> v = NumEdit::readText(given(w));
        if (!v || !std::isfinite(*v))
            problem = QStringLiteral("The %1 is not an amount.").arg(QLatin1String(name));
        return v.value_or(0);
    };
    const long double amount = readMoney(Unknown::Amount, "amount");
    const long double payment = readMoney(Unknown::Payment, "payment");
    qint32 payments = 0;
    if (which != Unknown::Payments && problem.isEmpty()) {
        // Group separators are removed before parsing. For example, where the separator is a
        // comma, "1,200" reads as 1200.
        QString plain = given(Unknown::Payments).trimmed();
        plain.remove(NumberFormat::groupSeparator());
        const std::optional<qint64> n = NumberFormat::tryParseInteger(plain);
        // The count must fit the qint32 that LoanSolver takes, and it cannot be negative.
        if (!n || *n < 0 || *n > std::numeric_limits<qint32>::max())
            problem = QStringLiteral("The number of payments must be a whole number from 0 to %1.")
                          .arg(QLocale().toString(std::numeric_limits<qint32>::max()));
        else
            payments = static_cast<qint32>(*n);
    }
    long double rate = 0;
    if (which != Unknown::Rate && problem.isEmpty()) {
        const std::optional<long double> r =
            NumberFormat::tryParseFloat(given(Unknown::Rate).trimmed());
        if (!r || !std::isfinite(*r))
            problem = QStringLiteral("The annual rate is not a number.");
        else
            rate = *r;
    }

    QLineEdit* out = field(which);
    // The result is written under m_filling so the output field's textChanged does not re-solve.
    // Copying is enabled only when there is a value for the panel and a host to take it.
    const auto show = [&](const QString& value, const QString& line) {
        const bool filling = m_filling;
        m_filling = true;
        out->setText(value);
        m_filling = filling;
        lblSolved->setText(line);
        btnCopy->setEnabled(m_forPanel && m_host);
    };
    // Without a panel there is no frequency code to solve with, so only the dash and any problem
    // line show.
    if (!problem.isEmpty() || !m_panel) {
        show(QStringLiteral("\u2014"), problem);
        return;
    }

    // The frequency code comes from the panel, not from the givens, so the solution uses the
    // loan's own payment frequency.
    const LoanSolver solver(m_panel->code);
    switch (which) {
    case Unknown::Amount:
        m_solution = solver.solveAmount(payments, rate, payment);
        break;
    case Unknown::Payments:
        m_solution = solver.solvePayments(amount, rate, payment);
        break;
    case Unknown::Rate:
        m_solution = solver.solveRate(payments, amount, payment);
        break;
    case Unknown::Payment:
        m_solution = solver.solvePayment(payments, amount, rate);
        break;
    }
    const LoanSolver::Solution& s = m_solution;
    if (!s.found()) {
        show(QStringLiteral("\u2014"), s.explanation);
        return;
    }
    const QLocale locale;
    switch (which) {
    case Unknown::Amount:
        // The copy value is rounded to cents so that it equals what typing the shown money gives.
        m_forPanel = NumberFormat::roundCurrency(s.value);
        show(money(s.value), QStringLiteral("An amount of %1 gives this payment.")
                                 .arg(NumberFormat::formatCurrency(s.value)));
        break;
    case Unknown::Payment:
        m_forPanel = NumberFormat::roundCurrency(s.value);
        show(money(s.value),
             QStringLiteral("A payment of %1.").arg(NumberFormat::formatCurrency(s.value)));
        break;
    case Unknown::Payments: {
        // The panel takes only a whole count. When the solved count has a fraction, the line also
        // gives the whole count the panel takes and the size of the last payment.
        m_forPanel = s.wholePayments;
        const QString exact = NumberFormat::formatFixed(s.value, 15, 2);
        QString line;
        if (s.wholePayments == s.value)
            line =
                QStringLiteral("%1 payments of %2.")
                    .arg(locale.toString(s.wholePayments), NumberFormat::formatCurrency(payment));
        else
            line = QStringLiteral("%1 payments: the panel takes %2, the last of them %3.")
                       .arg(exact, locale.toString(s.wholePayments),
                            NumberFormat::formatCurrency(s.lastPayment));
        show(exact, line);
        break;
    }
    case Unknown::Rate: {
        QString line;
        // No rate at or above 0 fits the givens. m_forPanel stays empty, so the copy button stays
        // disabled.
        if (s.status == Status::NegativeRateOnly) {
            line = s.explanation + QStringLiteral(" The rate field takes no rate below 0.");
        } else {
            // fieldRate is the rate as the three-decimal field holds it, and fieldPayment is the
            // payment that rate gives. The line sets both beside the seven-decimal solved rate.
            m_forPanel = s.fieldRate;
            line = QStringLiteral("%1% a year; the rate field takes %2, which gives a payment "
                                  "of %3.")
                       .arg(rateText(s.value, 7), rateText(s.fieldRate, 3),
                            NumberFormat::formatCurrency(s.fieldPayment));
        }
        show(rateText(s.value, 7), line);
        break;
    }
    }
}

void SolverPanel::copyToPanel()
{
    // Does nothing without a host or a solved value. The button is disabled in those cases anyway.
    if (!m_host || !m_forPanel)
        return;
    m_host->putIntoPanel(m_loan, unknown(), *m_forPanel);
}
