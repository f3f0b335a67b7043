/*
 * Compares successive snapshots of the tasks and shows confetti over the wrapped content when a
 * list has just been completed. follow() connects to the provider and takes any value already
 * there as the baseline. Each later change goes through onTasksChanged() and check() to
 * celebrate(), which picks a list and has showBurst() put a new burst on top. The burst number
 * ties a burst's end to the burst it belongs to.
 */
#include "features/motion/today_celebration.h"

#include "core/app_services.h"
#include "features/motion/completed_lists.h"
#include "features/motion/confetti_burst.h"
#include "features/motion/today_snapshot.h"

#include <QVBoxLayout>

namespace tavrik::ui {

namespace {
constexpr qint64 quietMs = 8000;
constexpr int pieceCount = 160;
} // namespace

TodayCelebration::TodayCelebration(AppServices& appServices, QWidget* content, bool withMessages,
                                   QWidget* parent, Following following)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_content(content)
    , m_withMessages(withMessages)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // The names are at hand when a list is completed.
    appServices.allListsProvider.value();
    if (following == Following::now)
        follow();
}

void TodayCelebration::follow()
{
    // A second call must not connect again, or each change would be handled twice.
    if (m_following)
        return;
    m_following = true;
    connect(&m_appServices.todaySnapshotProvider(), &ProviderNotifier::changed, this,
            &TodayCelebration::onTasksChanged);
    if (const auto& snapshot = m_appServices.todaySnapshotProvider().value().data) {
        m_previous = snapshot;
        m_previousNow = m_appServices.clock().now();
    }
}

TodayCelebration::~TodayCelebration() = default;

void TodayCelebration::onTasksChanged()
{
    // A loading or failed provider still carries its last value; the first value never celebrates.
    const auto& current = m_appServices.todaySnapshotProvider().value().data;
    if (!current)
        return;
    const QDateTime now = m_appServices.clock().now();
    if (m_previous)
        check(*current, now);
    // Stored even when check() stops at the setting, so that turning celebrations on later does
    // not celebrate what was completed before.
    m_previous = current;
    m_previousNow = now;
}

void TodayCelebration::check(const TodaySnapshot& current, const QDateTime& now)
{
    if (!current.celebrationsEnabled)
        return;
    const QStringList completed = listsJustCompleted(m_previous->tasks, m_previousNow, current.tasks, now);
    if (!completed.isEmpty())
        celebrate(completed);
}

void TodayCelebration::celebrate(const QStringList& listIds)
{
    const QDateTime now = m_appServices.clock().now();
    // One celebration per change: the first list not celebrated in the last 8 s; the others are dropped.
    for (const QString& listId : listIds) {
        const auto last = m_lastCelebrated.constFind(listId);
        // A list celebrated at 12:00:00 is passed over at 12:00:07 and may celebrate again from
        // 12:00:08.
        if (last != m_lastCelebrated.constEnd() && last->msecsTo(now) < quietMs)
            continue;
        // Dropped lists get no time here, so their own quiet period does not start.
        m_lastCelebrated.insert(listId, now);
        m_message = messageFor(listId);
        ++m_burstNumber;
        showBurst();
        return;
    }
}

QString TodayCelebration::messageFor(const QString& listId)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const auto& lists = m_appServices.allListsProvider.value().data;
    if (lists) {
        const auto found = std::find_if(lists->begin(), lists->end(),
                                        [&listId](const db::TaskList& list) { return list.id == listId; });
        // The main list, an unknown list and lists not yet loaded all get the general message
        // below.
        if (found != lists->end() && !found->isMain)
            return l10n.celebrationAllDoneOnList(found->name);
    }
    return l10n.celebrationAllDoneToday();
}

void TodayCelebration::showBurst()
{
    // A new celebration replaces a running burst with a fresh one.
    if (m_burst) {
        m_burst->hide();
        m_burst->deleteLater();
    }
    // Captured by value: if burst 3 ends after burst 4 was shown, onBurstDone(3) does nothing and
    // burst 4 stays.
    const int number = m_burstNumber;
    m_burst = new ConfettiBurst(
        m_withMessages ? std::optional(m_message) : std::nullopt, [this, number] { onBurstDone(number); },
        pieceCount, this);
    m_burst->setGeometry(rect());
    m_burst->raise();
    m_burst->show();
}

void TodayCelebration::onBurstDone(int burstNumber)
{
    if (burstNumber != m_burstNumber || !m_burst)
        return;
    // Deleted later because this runs inside the burst's own finish().
    m_burst->deleteLater();
    m_burst = nullptr;
}

void TodayCelebration::resizeEvent(QResizeEvent*)
{
    // The burst is not in the layout, so it has to be resized by hand.
    if (m_burst)
        m_burst->setGeometry(rect());
}

} // namespace tavrik::ui
