#include "features/review/review_controller.h"

#include "core/app_services.h"
#include "data/repository/repository.h"
#include "features/tasks/toggle_with_undo.h"

namespace tavrik::ui {

ReviewController::ReviewController(AppServices& appServices, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
{
    // The figures are read whole from the store, so a change is all they need to hear of: no copy of
    // every task is held for it.
    const QSet<QString> read{db::TasksTable::info().name, db::ArchiveEntriesTable::info().name,
                             db::ProjectsTable::info().name, db::ProjectUpdatesTable::info().name};
    connect(&appServices.repositoryProvider.read().context()->store(), &sql::Database::tablesChanged, this,
            [this, read](const QSet<QString>& tables) {
                if (tables.intersects(read))
                    recompute();
            });
    // The archive is watched for a change of space, which changes what the figures cover.
    connect(&appServices.archiveProvider, &ProviderNotifier::changed, this, &ReviewController::recompute);
    appServices.archiveProvider.value();
    recompute();
}

void ReviewController::recompute()
{
    m_state = State::loading;
    emit changed();
    // One computation at a time: changes meanwhile ask for one more once it is done, not one each.
    if (m_computing) {
        m_again = true;
        return;
    }
    m_computing = true;
    m_again = false;
    const QDate today = m_appServices.clock().now().toLocalTime().date();
    const auto finish = [this] {
        m_computing = false;
        if (!m_again)
            return false;
        recompute();
        return true;
    };
    computeReviewData(m_appServices.repositoryProvider.read(), today)
        .then(this,
              [this, finish](const ReviewData& data) {
                  if (finish())
                      return;
                  m_data = data;
                  m_state = State::data;
                  emit changed();
              })
        .onFailed(this,
                  [this, finish](const std::exception& error) {
                      if (finish())
                          return;
                      m_data.reset();
                      m_error = QString::fromUtf8(error.what());
                      m_state = State::error;
                      emit changed();
                  })
        .onCanceled(this, [finish] { finish(); });
}

QFuture<void> ReviewController::markDone(const db::Task& task)
{
    return toggleOrTellViewOnly(m_appServices, this, task,
                                [this](const QString& message) { emit told(message); });
}

} // namespace tavrik::ui
