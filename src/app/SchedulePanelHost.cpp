/*
 * Writes a solved schedule figure into loan 1's or loan 2's field and recalculates that loan the
 * way leaving the field would.
 */
#include "app/SchedulePanelHost.h"

#include "app/Main.h"
#include "platform/Application.h"
#include "platform/FnpNumericEdit.h"
#include "platform/NumEdit.h"

void SchedulePanelHost::putIntoPanel(int loan, Field field, long double value)
{
    // Any loan number other than 2 goes to the first panel.
    LoanPanel& panel = loan == 2 ? m_main.panel2() : m_main.panel1();
    const LoanPanel::Controls& c = panel.controls();
    QObject* sender = nullptr;
    switch (field) {
    case Field::Amount:
        c.edtLoan->setValue(value);
        sender = c.edtLoan;
        break;
    case Field::Payments:
        // The term and interest setters take a double, so the value is narrowed here; amount and
        // payment pass the long double whole.
        c.edtTerm->setValue(static_cast<double>(value));
        sender = c.edtTerm;
        break;
    case Field::Rate:
        c.edtInterest->setValue(static_cast<double>(value));
        sender = c.edtInterest;
        break;
    case Field::Payment:
        c.edtPayment->setValue(value);
        sender = c.edtPayment;
        break;
    }
    // As the field's exit binding runs it (bindHandler): the panel's own recalculation, its
    // errors reported by the application's handler.
    Application::guard(sender, [&] {
        // The field just written is the sender, as it would be when the user leaves it.
        if (loan == 2)
            m_main.Calculate2(sender);
        else
            m_main.Calculate(sender);
    });
}
