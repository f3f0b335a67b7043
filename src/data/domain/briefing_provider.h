#pragma once

#include "data/domain/briefing.h"
#include "data/domain/briefing_notifier.h"
#include "data/domain/reminders.h"
#include "data/domain/settings.h"
#include "data/repository/repository.h"

#include <QObject>

#include <optional>

namespace tavrik::domain {

// Keeps the briefing of the active space current for the briefing card: computed again whenever a
// table it reads or the active space changes, and each new value re-arms the work-day notification
// with its lines.
class BriefingProvider : public QObject {
    Q_OBJECT
public:
    BriefingProvider(repo::Repository& repository, Settings& settings, Reminders& reminders,
                     BriefingNotifier& notifier = BriefingNotifier::instance(), QObject* parent = nullptr);

    // None before the first computation has finished.
    const std::optional<BriefingData>& value() const { return m_value; }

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
    std::optional<BriefingData> m_value;
    bool m_recomputeQueued = false;
};

} // namespace tavrik::domain
