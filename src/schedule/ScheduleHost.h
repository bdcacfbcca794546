#pragma once

// What the schedule window may ask of the program that shows it: to put a figure into a loan
// panel's field as if the user had typed it there and left the field. The main window hands
// it to the window (ScheduleView::setHost); a window without one only shows its figures.
class ScheduleHost
{
public:
    enum class Field
    {
        Amount,
        Payments, // the number of payments
        Rate,     // the annual rate in percent
        Payment
    };

    // Sets the field of loan 1 or 2 through the field's own value setter and runs the panel's
    // recalculation, exactly as leaving the field runs it: an error goes where it would go then.
    virtual void putIntoPanel(int loan, Field field, long double value) = 0;

protected:
    ~ScheduleHost() = default;
};
