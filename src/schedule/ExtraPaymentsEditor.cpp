/*
 * Edits one loan's extra-payment plan through a group box of fields, a two-column table and
 * Add/Remove buttons. Leaving a recurring field runs applyRecurring, Add or Return in the amount
 * field runs addOneTime, and Remove runs removeOneTime; each builds a candidate from m_extras. If
 * a field does not read, showProblem puts a line in the status label and m_extras stays as it was.
 * If it reads, commit clears the problem, shows the stored status again, and emits extrasChanged
 * only when the plan differs. showOneTime rebuilds the table from m_extras, so table row r is
 * always oneTime entry r, which removeOneTime relies on.
 */
#include "schedule/ExtraPaymentsEditor.h"

#include "platform/NumEdit.h"
#include "platform/NumberFormat.h"
#include "schedule/ExtraPaymentsStore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// An amount as the currency fields read it: its digits and decimal separator.
std::optional<long double> readAmount(const QString& text)
{
    // A result that is not finite counts as unreadable, so infinity or NaN never reach the plan;
    // the sign is left for the callers to check.
    const std::optional<long double> value = NumEdit::readText(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// A payment number: a whole number from 1 on, with or without the locale's grouping.
std::optional<qint32> readPaymentNumber(const QString& text)
{
    // Trims the text and drops the locale's group separator before parsing, so "1,200" becomes
    // "1200" and reads as 1200.
    QString plain = text.trimmed();
    plain.remove(NumberFormat::groupSeparator());
    const std::optional<qint64> value = NumberFormat::tryParseInteger(plain);
    // Parses as a 64-bit value first, so a number above the qint32 range is refused rather than
    // wrapped.
    if (!value || *value < 1 || *value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*value);
}

// The form a field is rewritten in after it reads: rounded to currency and grouped with 2
// decimals; the plan keeps the unrounded value.
QString amountText(long double amount)
{
    return NumberFormat::formatGrouped(NumberFormat::roundCurrency(amount), 2);
}

QLineEdit* numberField(QWidget* parent, const QString& name, const QString& accessible, int loan)
{
    auto* edit = new QLineEdit(parent);
    // The loan number is appended to the name, so "edtExtra" for loan 2 becomes "edtExtra2" and
    // the two loans' editors do not share names.
    edit->setObjectName(name + QString::number(loan));
    edit->setAccessibleName(accessible);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

} // namespace

ExtraPaymentsEditor::ExtraPaymentsEditor(int loan, QWidget* parent)
    : QGroupBox(QStringLiteral("Extra Payments"), parent)
{
    setObjectName(QStringLiteral("grpExtras%1").arg(loan));
    const QString prefix = QStringLiteral("Loan %1 ").arg(loan);
    edtExtra = numberField(this, QStringLiteral("edtExtra"),
                           prefix + QStringLiteral("extra with every payment"), loan);
    edtExtraFrom = numberField(this, QStringLiteral("edtExtraFrom"),
                               prefix + QStringLiteral("extra from payment"), loan);
    edtOnceNumber = numberField(this, QStringLiteral("edtOnceNumber"),
                                prefix + QStringLiteral("one-time extra payment number"), loan);
    edtOnceAmount = numberField(this, QStringLiteral("edtOnceAmount"),
                                prefix + QStringLiteral("one-time extra amount"), loan);
    // Each width fits its sample string plus a 12-pixel margin.
    const int moneyWidth = fontMetrics().horizontalAdvance(QStringLiteral("0,000,000.000")) + 12;
    const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("0,000,000")) + 12;
    edtExtra->setFixedWidth(moneyWidth);
    edtOnceAmount->setFixedWidth(moneyWidth);
    edtExtraFrom->setFixedWidth(numberWidth);
    edtOnceNumber->setFixedWidth(numberWidth);

    btnAddOnce = new QPushButton(QStringLiteral("A&dd"), this);
    btnAddOnce->setObjectName(QStringLiteral("btnAddOnce%1").arg(loan));
    btnAddOnce->setAccessibleName(prefix + QStringLiteral("add one-time extra payment"));
    btnRemoveOnce = new QPushButton(QStringLiteral("Re&move"), this);
    btnRemoveOnce->setObjectName(QStringLiteral("btnRemoveOnce%1").arg(loan));
    btnRemoveOnce->setAccessibleName(prefix + QStringLiteral("remove one-time extra payment"));
    // Starts disabled; the selection handler enables it once a row is selected.
    btnRemoveOnce->setEnabled(false);

    tblOnce = new QTableWidget(0, 2, this);
    tblOnce->setObjectName(QStringLiteral("tblOnce%1").arg(loan));
    tblOnce->setAccessibleName(prefix + QStringLiteral("one-time extra payments"));
    tblOnce->setHorizontalHeaderLabels({QStringLiteral("Payment No."), QStringLiteral("Amount")});
    tblOnce->verticalHeader()->hide();
    tblOnce->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tblOnce->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The cells are read-only, so the list changes only through Add and Remove and stays in step
    // with m_extras.
    tblOnce->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblOnce->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblOnce->setSelectionMode(QAbstractItemView::SingleSelection);
    tblOnce->setMinimumHeight(fontMetrics().height() * 5);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblExtras%1").arg(loan));
    lblStatus->setAccessibleName(prefix + QStringLiteral("extra payments status"));
    lblStatus->setWordWrap(true);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Setting the buddy makes the label's mnemonic move focus to its field.
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("Every payme&nt:"), edtExtra), 0, 0);
    grid->addWidget(edtExtra, 0, 1);
    grid->addWidget(label(QStringLiteral("f&rom payment no.:"), edtExtraFrom), 1, 0);
    grid->addWidget(edtExtraFrom, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("One-time extra payments:"), this), 2, 0, 1, 3);
    grid->addWidget(label(QStringLiteral("Payment n&o.:"), edtOnceNumber), 3, 0);
    grid->addWidget(edtOnceNumber, 3, 1);
    grid->addWidget(label(QStringLiteral("Amo&unt:"), edtOnceAmount), 4, 0);
    grid->addWidget(edtOnceAmount, 4, 1);
    grid->setColumnStretch(2, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnAddOnce);
    buttons->addWidget(btnRemoveOnce);
    buttons->addStretch(1);
    auto* list = new QHBoxLayout;
    list->addWidget(tblOnce, 1);
    list->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(list, 1);
    layout->addWidget(lblStatus);

    setTabOrder(edtExtra, edtExtraFrom);
    setTabOrder(edtExtraFrom, edtOnceNumber);
    setTabOrder(edtOnceNumber, edtOnceAmount);
    setTabOrder(edtOnceAmount, btnAddOnce);
    setTabOrder(btnAddOnce, tblOnce);
    setTabOrder(tblOnce, btnRemoveOnce);

    // Both recurring fields run applyRecurring, which reads both, so leaving either one commits
    // the pair together.
    connect(edtExtra, &QLineEdit::editingFinished, this, [this] { applyRecurring(); });
    connect(edtExtraFrom, &QLineEdit::editingFinished, this, [this] { applyRecurring(); });
    connect(btnAddOnce, &QPushButton::clicked, this, [this] { addOneTime(); });
    connect(edtOnceAmount, &QLineEdit::returnPressed, this, [this] { addOneTime(); });
    connect(btnRemoveOnce, &QPushButton::clicked, this, [this] { removeOneTime(); });
    connect(tblOnce, &QTableWidget::itemSelectionChanged, this,
            [this] { btnRemoveOnce->setEnabled(!tblOnce->selectedItems().isEmpty()); });
    // Fills the fields with the default plan (0.00 from payment 1) without raising extrasChanged.
    setExtras({});
}

void ExtraPaymentsEditor::setExtras(const ExtraPayments& extras)
{
    // Replaces the plan directly, bypassing commit, so no signal is raised, and drops any pending
    // problem so the next setStatus is shown.
    m_extras = extras;
    m_problem.clear();
    edtExtra->setText(amountText(extras.recurring));
    edtExtraFrom->setText(QString::number(extras.recurringFrom));
    showOneTime();
}

void ExtraPaymentsEditor::setStatus(const QString& text)
{
    m_status = text;
    // A problem with what was typed stays in sight until it is put right.
    if (m_problem.isEmpty())
        lblStatus->setText(text);
}

QString ExtraPaymentsEditor::status() const
{
    // Returns what the label shows, which may be a problem line rather than the last setStatus
    // text.
    return lblStatus->text();
}

void ExtraPaymentsEditor::showProblem(const QString& problem)
{
    // Only the label changes; m_extras keeps the last plan that read.
    m_problem = problem;
    lblStatus->setText(problem);
}

void ExtraPaymentsEditor::commit(const ExtraPayments& extras)
{
    m_problem.clear();
    lblStatus->setText(m_status);
    // The whole plan is compared, so re-entering the same values emits nothing, though the problem
    // line is still cleared.
    if (extras == m_extras)
        return;
    m_extras = extras;
    emit extrasChanged(m_extras);
}

void ExtraPaymentsEditor::applyRecurring()
{
    // Nothing changes unless both fields read; the amount is checked first, so when both are bad
    // its message is the one shown.
    const std::optional<long double> amount = readAmount(edtExtra->text());
    if (!amount || *amount < 0) {
        showProblem(QStringLiteral("The extra with every payment must be an amount of 0 or more."));
        return;
    }
    const std::optional<qint32> from = readPaymentNumber(edtExtraFrom->text());
    if (!from) {
        showProblem(QStringLiteral("The extra with every payment starts at a payment number "
                                   "from 1 on."));
        return;
    }
    ExtraPayments next = m_extras;
    next.recurring = *amount;
    next.recurringFrom = *from;
    // The fields are rewritten in their normalized form only after both have read.
    edtExtra->setText(amountText(*amount));
    edtExtraFrom->setText(QString::number(*from));
    commit(next);
}

void ExtraPaymentsEditor::addOneTime()
{
    const std::optional<qint32> number = readPaymentNumber(edtOnceNumber->text());
    if (!number) {
        showProblem(QStringLiteral("A one-time extra payment needs a payment number from 1 on."));
        return;
    }
    const std::optional<long double> amount = readAmount(edtOnceAmount->text());
    // Unlike the recurring extra, a one-time extra of 0 is refused.
    if (!amount || *amount <= 0) {
        showProblem(QStringLiteral("A one-time extra payment needs an amount above 0."));
        return;
    }
    // Capped at the store's limit, so the editor never builds more one-time extras than the
    // settings file keeps.
    if (m_extras.oneTime.size() >= ExtraPaymentsStore::maxOneTime) {
        showProblem(QStringLiteral("A loan takes at most %1 one-time extra payments.")
                        .arg(QLocale().toString(ExtraPaymentsStore::maxOneTime)));
        return;
    }
    ExtraPayments next = m_extras;
    next.oneTime.append({*number, *amount});
    // The stable sort keeps entries on the same payment in the order they were added, so the table
    // lists them by payment number.
    std::stable_sort(
        next.oneTime.begin(), next.oneTime.end(),
        [](const OneTimeExtra& a, const OneTimeExtra& b) { return a.number < b.number; });
    edtOnceNumber->clear();
    edtOnceAmount->clear();
    commit(next);
    // Rebuilt after commit so the table shows the new m_extras; focus returns to the number field
    // for the next entry.
    showOneTime();
    edtOnceNumber->setFocus(Qt::OtherFocusReason);
}

void ExtraPaymentsEditor::removeOneTime()
{
    const int row = tblOnce->currentRow();
    // currentRow can remain set after the selection is cleared, so an actual selection is required
    // as well.
    if (row < 0 || row >= m_extras.oneTime.size() || tblOnce->selectedItems().isEmpty())
        return;
    ExtraPayments next = m_extras;
    next.oneTime.removeAt(row);
    commit(next);
    showOneTime();
    if (tblOnce->rowCount() > 0)
        tblOnce->selectRow(std::min(row, tblOnce->rowCount() - 1));
}

void ExtraPaymentsEditor::showOneTime()
{
    // Items set on existing rows replace the old ones, and the table owns the new items.
    tblOnce->setRowCount(static_cast<int>(m_extras.oneTime.size()));
    for (int r = 0; r < m_extras.oneTime.size(); ++r) {
        const OneTimeExtra& e = m_extras.oneTime[r];
        auto* number = new QTableWidgetItem(QLocale().toString(e.number));
        auto* amount = new QTableWidgetItem(NumberFormat::formatCurrency(e.amount));
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tblOnce->setItem(r, 0, number);
        tblOnce->setItem(r, 1, amount);
    }
    btnRemoveOnce->setEnabled(!tblOnce->selectedItems().isEmpty());
}
