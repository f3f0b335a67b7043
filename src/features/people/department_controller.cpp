/*
 * Keeps the state of a department page and carries out its actions. Loading starts in the
 * constructor, and the outcome is kept as either an overview or an error, with the changed signal
 * after each update; while neither is there, the page counts as loading. Opening a task looks it
 * up in the local database first, then leads to the editor or to the project page.
 */
#include "features/people/department_controller.h"

#include "core/app_services.h"
#include "core/routing/router.h"
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "features/shared/person_fields.h"
#include "platform/continue_on.h"
#include "platform/sql/table.h"

#include <QPromise>

namespace tavrik::ui {

namespace {

// One value for the whole process, created on first use, so the order outlasts the controller that
// set it.
QString& sortChoice()
{
    static QString choice = QStringLiteral("name");
    return choice;
}

// Accepts ids sent as text or as numbers: "42" and 42 both give the text 42. Anything else gives
// an empty text.
QString idText(const Json& map, const char* key)
{
    if (!map.is_object() || !map.contains(key))
        return {};
    const Json& id = map[key];
    if (id.is_string())
        return fromStd(id.get<std::string>());
    return id.is_number() ? fromStd(id.dump()) : QString();
}

} // namespace

DepartmentController::DepartmentController(AppServices& appServices, QString departmentId,
                                           EditProjectTask edit, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
    , m_departmentId(std::move(departmentId))
    , m_edit(std::move(edit))
{
    // The returned future is not needed here, as the result arrives through the fields and the
    // signal.
    refresh();
}

QString DepartmentController::sort()
{
    return sortChoice();
}

void DepartmentController::setSort(const QString& sort)
{
    // The choice is shared, but the signal goes out from this controller alone.
    sortChoice() = sort;
    emit changed();
}

QFuture<void> DepartmentController::refresh()
{
    // Numbers the requests so that only the newest may change the state. If request 1 answers
    // after request 2 has begun, 1 no longer equals m_run and its answer is dropped.
    const int run = ++m_run;
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    continueOn(
        this, m_appServices.apiClientProvider.read().departmentOverview(m_departmentId),
        [this, run, done](const Json& overview) {
            if (run == m_run) {
                m_overview = overview;
                m_error.reset();
                emit changed();
            }
            // Also finished for a dropped answer, so whoever waits on that refresh is not left
            // hanging.
            done->finish();
        },
        [this, run, done](std::exception_ptr error) {
            // The error takes the list's place; reopening the page asks again.
            if (run == m_run) {
                m_overview.reset();
                m_error = api::ApiClient::describe(error);
                emit changed();
            }
            done->finish();
        });
    return done->future();
}

void DepartmentController::openTask(const Json& task)
{
    // Both ids are copied out before the lookup, since its continuation runs later and must not
    // depend on the caller's task.
    const QString taskId = idText(task, "id");
    const QString projectId =
        idText(task.is_object() && task.contains("project") ? task["project"] : Json(), "id");
    continueOn(
        this, m_appServices.databaseProvider.read().run([taskId](sql::Connection& c) {
            return sql::selectById<db::ProjectTasksTable>(c, taskId);
        }),
        [this, projectId](const std::optional<db::ProjectTask>& stored) {
            // A task deleted here is neither shown nor written again: its project opens instead.
            if (stored && !stored->deletedAt && m_edit) {
                // The overview is asked for again whether the editor ended normally or with an
                // exception.
                continueOn(
                    this, m_edit(stored->id), [this] { refresh(); },
                    [this](std::exception_ptr) { refresh(); });
                return;
            }
            openProject(projectId);
        },
        [](std::exception_ptr) {});
}

void DepartmentController::openProject(const QString& projectId)
{
    // A task without a usable project id arrives here as an empty text, and nothing opens.
    if (!projectId.isEmpty())
        m_appServices.routerProvider.read().push(QStringLiteral("/project/") + projectId);
}

} // namespace tavrik::ui
