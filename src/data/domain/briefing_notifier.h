#pragma once

#include "data/domain/briefing_data.h"
#include "data/domain/reminders.h"
#include "data/domain/work_schedule.h"
#include "platform/timers.h"

#include <memory>

namespace tavrik::domain {

// Re-arms the work-day notification with the briefing's lines two seconds after the last
// recomputation, so that a burst of recomputations re-arms it once. One timer serves the whole
// process and outlives the briefings that set it.
class BriefingNotifier {
public:
    explicit BriefingNotifier(TimerFactory& timers);
    // The process's one notifier, over real timers.
    static BriefingNotifier& instance();

    // Does nothing while the schedule is disabled; otherwise restarts the timer.
    void scheduleNotification(const WorkSchedule& schedule, Reminders& reminders, const BriefingData& data);

private:
    std::unique_ptr<Timer> m_timer;
};

} // namespace tavrik::domain
