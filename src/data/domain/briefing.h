#pragma once

#include "data/db/app_database.h"
#include "data/domain/briefing_data.h"
#include "data/repository/repository.h"
#include "data/repository/task_day_states.h"
#include "platform/clock.h"

#include <QFuture>

#include <memory>
#include <optional>

namespace tavrik::domain {

// The briefing of the active space for today, at the repository's clock; its due tasks are counted from
// the day states of every live task, so that a change of the tasks reads none of them again.
QFuture<BriefingData> computeBriefing(repo::Repository& repository,
                                      std::shared_ptr<const repo::TaskDayStates> tasks);

// When the briefing was first shown on that day, or none. With record set, a day not yet recorded is
// recorded as shown now and now is returned.
QFuture<std::optional<QDateTime>> briefingFirstShown(db::AppDatabase& store, const QDateTime& day,
                                                     bool record = false,
                                                     const Clock& clock = SystemClock::instance());
QFuture<bool> briefingDismissed(db::AppDatabase& store, const QDateTime& day);
QFuture<void> dismissBriefing(db::AppDatabase& store, const QDateTime& day);

} // namespace tavrik::domain
