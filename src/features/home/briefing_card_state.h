#pragma once

#include "core/providers/provider.h"
#include "data/domain/briefing_data.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavrik {
class Clock;
class Timer;
class TimerFactory;
} // namespace tavrik
namespace tavrik::db {
class AppDatabase;
}

namespace tavrik::ui {

// When the morning briefing card shows, without widgets: once a day, for 30 minutes from the day's
// first showing, unless dismissed for the day. Both facts are stored, so they hold across restarts.
class BriefingCardState final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds recheckInterval{60'000};
    static constexpr std::chrono::minutes shownFor{30};

    struct Services {
        db::AppDatabase& store;
        const Clock& clock;
        TimerFactory& timers;
        // The briefing on screen; none while it is computed.
        std::function<std::optional<domain::BriefingData>()> briefing;
        // Whether the card is seen now: its window is active and its page is on top.
        std::function<bool()> isSeen;
    };

    explicit BriefingCardState(Services services, QObject* parent = nullptr);
    ~BriefingCardState() override;

    // The day in this process for which the briefing was dismissed.
    static StateProvider<std::optional<QDateTime>>& dismissedDay();

    bool loaded() const { return m_loaded; }
    std::optional<QDateTime> firstShown() const { return m_firstShown; }
    // Whether the card takes room now. Asking records the first showing soon when the card is seen
    // and none is stored yet.
    bool shows();
    // Hides the card for the rest of the briefing's day.
    void dismiss();
    // Something the card depends on changed: the briefing, or whether the card is seen.
    void update() { emit changed(); }

signals:
    void changed();

private:
    void load();
    void tick();
    void recordFirstShowing(const QDateTime& day);
    QDateTime today() const;

    Services m_services;
    std::unique_ptr<Timer> m_timer;
    std::optional<QDateTime> m_day;
    std::optional<QDateTime> m_firstShown;
    bool m_loaded = false;
    bool m_recording = false;
    bool m_recordQueued = false;
};

} // namespace tavrik::ui
