#include "schedule/ScheduleWindow.h"

// The schedule window module's one entry (ScheduleModule::entryName).
ScheduleView* kestravaNewScheduleWindow(const QString& settingsFolder, const QString& settingsName,
                                        QWidget* parent)
{
    return new ScheduleWindow(settingsFolder, settingsName, parent);
}
