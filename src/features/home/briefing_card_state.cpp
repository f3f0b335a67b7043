/*
 * Decides when the briefing card takes room, from the briefing on screen, the day's stored first
 * showing and the dismissed day. load() reads the stored facts into the members and the shared
 * dismissed day; shows() judges them against the clock and, when no showing is stored, queues
 * recordFirstShowing() to write one. Changes are told through changed(), after which listeners are
 * expected to ask shows() again.
 */
#include "features/home/briefing_card_state.h"

#include "data/domain/briefing.h"
#include "platform/clock.h"
#include "platform/timers.h"

#include <QDebug>

namespace tavrik::ui {

namespace {

void logFailure(const std::exception& error)
{
    qDebug().noquote() << QStringLiteral("briefing card: ") + QString::fromUtf8(error.what());
}

} // namespace

BriefingCardState::BriefingCardState(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_timer(m_services.timers.create())
{
    connect(&dismissedDay(), &ProviderNotifier::changed, this, &BriefingCardState::changed);
    m_timer->setRepeating(true);
    // The half hour ends without any event of its own, so the tick makes listeners ask again; the
    // card may stay up to about a minute longer.
    m_timer->start(recheckInterval, [this] { tick(); });
    load();
}

BriefingCardState::~BriefingCardState()
{
    m_timer->stop();
}

StateProvider<std::optional<QDateTime>>& BriefingCardState::dismissedDay()
{
    // One value for the whole process, so a dismissal through one state object hides the card of
    // the others too.
    static StateProvider<std::optional<QDateTime>> day;
    return day;
}

QDateTime BriefingCardState::today() const
{
    return m_services.clock.now().date().startOfDay();
}

void BriefingCardState::load()
{
    const QDateTime day = today();
    // The second read waits for the first, and the members are set together once both are in. The
    // captured day is kept, not today(), so a load that crosses midnight leaves an old m_day and
    // the next tick loads again.
    domain::briefingDismissed(m_services.store, day)
        .then(this,
              [this, day](bool dismissed) {
                  domain::briefingFirstShown(m_services.store, day, false, m_services.clock)
                      .then(this,
                            [this, day, dismissed](const std::optional<QDateTime>& shown) {
                                m_day = day;
                                m_firstShown = shown;
                                m_loaded = true;
                                emit changed();
                                // Only a stored dismissal is passed on: a false result must not
                                // clear one made while the reads ran.
                                if (dismissed)
                                    dismissedDay().set(day);
                            })
                      .onFailed(this, [](const std::exception& error) { logFailure(error); });
              })
        .onFailed(this, [](const std::exception& error) { logFailure(error); });
}

void BriefingCardState::tick()
{
    // m_day is empty until a load succeeds, so a failed load is tried again at the next tick.
    if (m_day == today())
        emit changed();
    else
        load();
}

bool BriefingCardState::shows()
{
    const auto briefing = m_services.briefing();
    if (!briefing || !m_loaded)
        return false;
    const auto& dismissed = dismissedDay().value();
    // A dismissal on the 5th hides briefings dated the 5th or earlier; one dated the 6th shows
    // again.
    if (dismissed && !(*dismissed < briefing->date))
        return false;
    if (m_firstShown &&
        m_firstShown->msecsTo(m_services.clock.now()) > std::chrono::milliseconds(shownFor).count())
        return false;
    if (!m_firstShown && !m_recordQueued) {
        // After the frame that shows the card, so that only a card the user could see counts.
        m_recordQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this, day = briefing->date] {
                m_recordQueued = false;
                recordFirstShowing(day);
            },
            Qt::QueuedConnection);
    }
    return true;
}

void BriefingCardState::recordFirstShowing(const QDateTime& day)
{
    // Whether the card is seen is asked here, when the queued call runs. If it is not, nothing is
    // written and a later shows() queues another try.
    if (m_recording || m_firstShown || !m_services.isSeen())
        return;
    m_recording = true;
    domain::briefingFirstShown(m_services.store, day, true, m_services.clock)
        .then(this,
              [this](const std::optional<QDateTime>& shown) {
                  m_recording = false;
                  m_firstShown = shown;
                  emit changed();
              })
        .onFailed(this, [this](const std::exception& error) {
            m_recording = false;
            logFailure(error);
        });
}

void BriefingCardState::dismiss()
{
    const auto briefing = m_services.briefing();
    if (!briefing)
        return;
    // Set before the write, so the card goes at once and stays away in this process even when
    // storing fails.
    dismissedDay().set(briefing->date);
    domain::dismissBriefing(m_services.store, briefing->date).onFailed(this, [](const std::exception& error) {
        logFailure(error);
    });
}

} // namespace tavrik::ui
