#pragma once

#include "schedule/ScheduleHost.h"

class TfrmMain;

// The main window's side of the schedule window's copy-back: a solved figure goes into the
// loan panel's field through the field's own value setter, and the panel recalculates as when
// the user leaves that field, through the same guard, so that an error reaches the same
// handler as a typed value's would.
class SchedulePanelHost final : public ScheduleHost
{
public:
    explicit SchedulePanelHost(TfrmMain& main) : m_main(main) {}

    void putIntoPanel(int loan, Field field, long double value) override;

private:
    TfrmMain& m_main;
};
