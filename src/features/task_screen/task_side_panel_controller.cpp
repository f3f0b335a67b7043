/*
 * Joins a task's comments, the server's refusals of them and its activity into state that a view
 * reads through getters after a change signal. Comments come from a shared provider and refusals
 * from a live query, and both end in commentsChanged. Activity and sending are asynchronous: their
 * continuations come back to this object, update its fields and then emit. The m_fetch number ties
 * an activity answer to the choice of view that asked for it, and m_sending lets one send run at a
 * time.
 */
#include "features/task_screen/task_side_panel_controller.h"

#include "core/app_services.h"
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "data/repository/repository.h"

#include <QPointer>
#include <QPromise>

namespace tavrik::ui {

TaskSidePanelController::TaskSidePanelController(AppServices& appServices, QString taskId, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
    , m_taskId(std::move(taskId))
    , m_refusals(sync::watchRefusedChanges(appServices.databaseProvider.read(), repo::entity::taskComment))
{
    connect(&m_appServices.taskCommentsProvider(m_taskId), &ProviderNotifier::changed, this,
            &TaskSidePanelController::commentsChanged);
    connect(m_refusals.get(), &sql::LiveQueryBase::changed, this, [this] {
        // The entry shares its table with values written all the time: only a change of it counts.
        sync::Refusals refusals = m_refusals->value().value_or(sync::Refusals());
        if (refusals == m_knownRefusals)
            return;
        // Stored before the signal, since refusal() reads this copy and listeners may ask for it
        // at once.
        m_knownRefusals = std::move(refusals);
        emit commentsChanged();
    });
    // The author's name comes from the profile; asking for it early has it ready for the first send.
    m_appServices.profileProvider.value();
}

std::vector<db::TaskComment> TaskSidePanelController::comments() const
{
    const auto& value = m_appServices.taskCommentsProvider(m_taskId).value();
    return value.hasData() ? *value.data : std::vector<db::TaskComment>{};
}

std::optional<QString> TaskSidePanelController::refusal(const QString& commentId) const
{
    const auto found = m_knownRefusals.constFind(commentId);
    return found == m_knownRefusals.cend() ? std::nullopt : std::optional<QString>(*found);
}

void TaskSidePanelController::setShowActivity(bool show)
{
    // Choosing the view already shown returns here, so it neither fetches again nor clears what is
    // loaded.
    if (show == m_showActivity)
        return;
    m_showActivity = show;
    // Counts switches in both directions. Show, hide and show again give 1, 2 and 3; a late answer
    // to fetch 1 then finds 3 and is dropped.
    ++m_fetch;
    m_activity.clear();
    m_activityError.clear();
    m_activityState = ActivityState::idle;
    if (show)
        fetchActivity();
    // Emitted after fetchActivity has set the loading state, so listeners see loading on the way
    // in and idle on the way out.
    emit activityChanged();
}

void TaskSidePanelController::fetchActivity()
{
    m_activityState = ActivityState::loading;
    const int fetch = m_fetch;
    QPointer<TaskSidePanelController> self(this);
    m_appServices.taskActivityProvider(m_taskId)
        .then(this,
              [self, fetch](const std::vector<Json>& items) {
                  if (!self || fetch != self->m_fetch)
                      return;
                  self->m_activity = items;
                  self->m_activityState = ActivityState::loaded;
                  emit self->activityChanged();
              })
        .onFailed(this, [self, fetch](const std::exception& error) {
            if (!self || fetch != self->m_fetch)
                return;
            self->m_activityError = api::ApiClient::describe(error);
            self->m_activityState = ActivityState::failed;
            emit self->activityChanged();
        });
}

// Gives an empty name when the profile has no data, is not an object or holds no string under the
// key.
QString TaskSidePanelController::authorName() const
{
    const auto& profile = m_appServices.profileProvider.value();
    if (!profile.hasData() || !profile.data->is_object())
        return {};
    const auto found = profile.data->find("username");
    return found != profile.data->end() && found->is_string() ? fromStd(found->get<std::string>())
                                                              : QString();
}

QFuture<bool> TaskSidePanelController::send(const QString& text)
{
    const QString body = text.trimmed();
    if (body.isEmpty() || m_sending)
        return QtFuture::makeReadyFuture(false);
    // Raised before the wait for the profile, so a second call during that wait is turned away as
    // well.
    m_sending = true;
    emit sendingChanged(true);
    QPointer<TaskSidePanelController> self(this);
    // Lowers the flag on success and failure alike and passes the result on, so it can stand
    // inside the chain of continuations.
    const auto finish = [self](bool stored) {
        if (self) {
            self->m_sending = false;
            emit self->sendingChanged(false);
        }
        return stored;
    };
    // The author's name comes from the profile, which may still be on its way.
    auto sent = std::make_shared<QPromise<bool>>();
    sent->start();
    // The write starts only inside this callback, so the caller gets the promise's future instead.
    // The author is read here too, not on entry, when the profile may not have arrived.
    m_appServices.profileProvider.whenReady(this, [this, body, finish, sent](const auto&) {
        m_appServices
            .write([taskId = m_taskId, body, author = authorName()](repo::Repository& r) {
                return r.addComment(taskId, body, author);
            })
            .then(this, [finish](const db::TaskComment&) { return finish(true); })
            .onFailed(this, [finish] { return finish(false); })
            .then([sent](bool stored) {
                sent->addResult(stored);
                sent->finish();
            });
    });
    return sent->future();
}

QFuture<void> TaskSidePanelController::deleteComment(const db::TaskComment& comment)
{
    // The lambda holds its own copy of the comment, so the write does not depend on the caller's
    // reference.
    return m_appServices.write([comment](repo::Repository& r) { return r.deleteComment(comment); });
}

} // namespace tavrik::ui
