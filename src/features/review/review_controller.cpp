#include "features/review/review_controller.h"

#include "core/app_services.h"
#include "features/tasks/toggle_with_undo.h"

namespace tavrik::ui {

ReviewController::ReviewController(AppServices& providers, QObject* parent)
    : QObject(parent)
    , m_providers(providers)
{
    connect(&providers.allTasksProvider, &ProviderNotifier::changed, this, &ReviewController::recompute);
    connect(&providers.archiveProvider, &ProviderNotifier::changed, this, &ReviewController::recompute);
    // Watching starts the live queries; their values themselves are not read.
    providers.allTasksProvider.value();
    providers.archiveProvider.value();
    recompute();
}

void ReviewController::recompute()
{
    const quint64 generation = ++m_generation;
    m_state = State::loading;
    emit changed();
    const QDate today = m_providers.clock().now().toLocalTime().date();
    computeReviewData(m_providers.repositoryProvider.read(), today)
        .then(this,
              [this, generation](const ReviewData& data) {
                  if (generation != m_generation)
                      return;
                  m_data = data;
                  m_state = State::data;
                  emit changed();
              })
        .onFailed(this, [this, generation](const std::exception& error) {
            if (generation != m_generation)
                return;
            m_data.reset();
            m_error = QString::fromUtf8(error.what());
            m_state = State::error;
            emit changed();
        });
}

QFuture<void> ReviewController::markDone(const db::Task& task)
{
    return toggleOrTellViewOnly(m_providers, this, task,
                                [this](const QString& message) { emit told(message); });
}

} // namespace tavrik::ui
