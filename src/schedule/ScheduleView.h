#pragma once

class QString;
class QWidget;
class ScheduleHost;
struct ScheduleInputs;

// What the main window knows of the payment schedule window. The window itself lives in a
// module of its own (kestrava_schedulewindow), loaded the first time it is asked for, so that
// the program starts without the chart and print libraries it needs.
class ScheduleView
{
public:
    virtual QWidget* widget() = 0;
    virtual void setLoan(int loan, const ScheduleInputs& inputs) = 0;
    // The program's panels, for copying solved figures back; it must outlive the window.
    virtual void setHost(ScheduleHost* host) = 0;

protected:
    // The window goes as a widget does: closed or with its parent.
    ~ScheduleView() = default;
};

// The module's one entry: a new schedule window. settingsFolder and settingsName: where the
// settings file lives.
using ScheduleWindowFactory = ScheduleView* (*)(const QString& settingsFolder,
                                                const QString& settingsName, QWidget* parent);
