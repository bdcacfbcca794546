#pragma once

#include "schedule/ExtraPayments.h"

#include <QGroupBox>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// One loan's extra payments as the user enters them: an extra amount with every payment from a
// chosen payment on, and a list of one-time extras (payment number and amount) with Add and
// Remove. Amounts and numbers are typed in the user's locale. A plan that reads is handed on
// through extrasChanged when a field is left or the list changes; one that does not keeps the
// last good plan and says in one line what is wrong.
class ExtraPaymentsEditor : public QGroupBox
{
    Q_OBJECT

public:
    // loan: 1 or 2, for the controls' names.
    explicit ExtraPaymentsEditor(int loan, QWidget* parent = nullptr);

    const ExtraPayments& extras() const { return m_extras; }
    // Shows a plan (read from the settings file) without raising extrasChanged.
    void setExtras(const ExtraPayments& extras);

    // The line under the editor: what the extras save, or why they are left out.
    void setStatus(const QString& text);
    QString status() const;

signals:
    void extrasChanged(const ExtraPayments& extras);

private:
    void applyRecurring();
    void addOneTime();
    void removeOneTime();
    void showOneTime();
    void commit(const ExtraPayments& extras);
    void showProblem(const QString& problem);

    ExtraPayments m_extras;
    QString m_status;
    QString m_problem; // what is wrong with the fields, while it is
    QLineEdit* edtExtra = nullptr;
    QLineEdit* edtExtraFrom = nullptr;
    QLineEdit* edtOnceNumber = nullptr;
    QLineEdit* edtOnceAmount = nullptr;
    QPushButton* btnAddOnce = nullptr;
    QPushButton* btnRemoveOnce = nullptr;
    QTableWidget* tblOnce = nullptr;
    QLabel* lblStatus = nullptr;
};
