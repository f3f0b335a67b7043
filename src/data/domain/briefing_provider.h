#pragma once

#include "data/domain/briefing.h"
#include "data/domain/briefing_notifier.h"
#include "data/domain/reminders.h"
#include "data/domain/settings.h"
#include "data/repository/repository.h"

#include <QObject>

#include <optional>

namespace tavrik::domain {

// Keeps the briefing of the active space current for the briefing card: computed once the day states of
// the tasks are given, and again whenever they are given anew, a table it reads or the active space
// changes; each new value re-arms the work-day notification with its lines.
class BriefingProvider : public QObject {
    Q_OBJECT
public:
    BriefingProvider(repo::Repository& repository, Settings& settings, Reminders& reminders,
                     BriefingNotifier& notifier = BriefingNotifier::instance(), QObject* parent = nullptr);

    // None before the first computation has finished.
    const std::optional<BriefingData>& value() const { return m_value; }
    // Every live task's day state, as they are followed.
    void setTaskStates(std::shared_ptr<const repo::TaskDayStates> tasks);

signals:
    void changed(const tavrik::domain::BriefingData& data);
    void failed(const QString& error);

private:
    // Changes that arrive together cause one computation.
    void scheduleRecompute();
    void recompute();

    repo::Repository& m_repository;
    Settings& m_settings;
    Reminders& m_reminders;
    BriefingNotifier& m_notifier;
    std::shared_ptr<const repo::TaskDayStates> m_tasks;
    std::optional<BriefingData> m_value;
    bool m_recomputeQueued = false;
};

} // namespace tavrik::domain
