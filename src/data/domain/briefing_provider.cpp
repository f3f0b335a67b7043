#include "data/domain/briefing_provider.h"

#include <QDebug>

namespace tavrik::domain {
namespace {

const QString briefingFailurePrefix = QStringLiteral("briefing failed: ");

// The tasks come in as day states (setTaskStates), changed or not.
bool readByBriefing(const QSet<QString>& tables)
{
    static const QSet<QString> read{QStringLiteral("task_lists"), QStringLiteral("projects"),
                                    QStringLiteral("project_updates")};
    return tables.intersects(read);
}

} // namespace

BriefingProvider::BriefingProvider(repo::Repository& repository, Settings& settings, Reminders& reminders,
                                   BriefingNotifier& notifier, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_settings(settings)
    , m_reminders(reminders)
    , m_notifier(notifier)
{
    connect(&repository.context()->store(), &sql::Database::tablesChanged, this,
            [this](const QSet<QString>& tables) {
                if (readByBriefing(tables))
                    scheduleRecompute();
            });
    connect(&settings, &Settings::activeSpaceChanged, this, &BriefingProvider::scheduleRecompute);
}

void BriefingProvider::setTaskStates(std::shared_ptr<const repo::TaskDayStates> tasks)
{
    if (tasks == m_tasks)
        return;
    m_tasks = std::move(tasks);
    scheduleRecompute();
}

// Queued, so that the setter changing the active space has also changed the repository's space by the
// time the briefing reads it.
void BriefingProvider::scheduleRecompute()
{
    if (m_recomputeQueued)
        return;
    m_recomputeQueued = true;
    QMetaObject::invokeMethod(this, &BriefingProvider::recompute, Qt::QueuedConnection);
}

void BriefingProvider::recompute()
{
    m_recomputeQueued = false;
    // Nothing is told before the tasks are known.
    if (!m_tasks)
        return;
    computeBriefing(m_repository, m_tasks)
        .then(this,
              [this](const BriefingData& data) {
                  m_value = data;
                  emit changed(data);
                  m_notifier.scheduleNotification(m_settings.workSchedule(), m_reminders, data);
              })
        .onFailed(this, [this](const std::exception& error) {
            const QString message = QString::fromUtf8(error.what());
            qDebug().noquote() << briefingFailurePrefix + message;
            emit failed(message);
        });
}

} // namespace tavrik::domain
