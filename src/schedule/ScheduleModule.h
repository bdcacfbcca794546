#pragma once

#include "schedule/ScheduleView.h"

#include <QString>
#include <QStringList>

// Finds the schedule window's module and makes windows through it (a ModuleLoader: looked for
// beside the program, then in the installation's module folder; once loaded it stays loaded).
namespace ScheduleModule {

// The entry the module exports.
inline constexpr char entryName[] = "kestravaNewScheduleWindow";
// The module's file name.
QString fileName();

// A new window, or nullptr with the reason in *error when the module cannot be loaded.
ScheduleView* create(const QString& settingsFolder, const QString& settingsName, QWidget* parent,
                     QString* error);

// The message shown when the window cannot be made.
QString missingText(const QString& error);

// The folders looked in, in order.
QStringList folders();
// Programs that have the window built in (benchmarks, tests) hand over its entry here and no
// module is loaded. nullptr goes back to the module.
void setBuiltIn(ScheduleWindowFactory factory);
// Tests: other folders to look in (empty: the usual ones).
void setFolders(const QStringList& folders);

} // namespace ScheduleModule
