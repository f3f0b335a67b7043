/*
 * Follows the active space's main list and its tasks and turns their changes into two signals. One
 * provider says which list is the main one; followMainList then listens to the task provider of
 * that list and moves the connection when the id changes. Only the followed id, that connection
 * and the done switch are kept here; the lists and tasks are read from the providers at each call.
 * New tasks go through AppServices::write.
 */
#include "features/lists/main_list_controller.h"

#include "core/app_services.h"
#include "data/repository/repository.h"
#include "data/repository/repository_support.h"
#include "features/export/text_export.h"
#include "features/shared/day_labels.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <stdexcept>

namespace tavrik::ui {

MainListController::MainListController(AppServices& appServices, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
{
    connect(&appServices.mainListProvider, &ProviderNotifier::changed, this,
            &MainListController::followMainList);
    // The provider may already hold a value and would then send no change for it, so the first
    // look is made by hand.
    followMainList();
}

void MainListController::followMainList()
{
    const std::optional<db::TaskList> list = mainList();
    const std::optional<QString> id = list ? std::optional(list->id) : std::nullopt;
    if (id != m_followedId) {
        // Without this, changes in the former list would still be reported as changes of the
        // present one. On the first run the connection is empty and disconnecting it does nothing.
        disconnect(m_tasksConnection);
        // Set before the signals go out, because their receivers call allTasks, which reads it.
        m_followedId = id;
        if (id) {
            m_tasksConnection = connect(&m_appServices.tasksOfListProvider(*id), &ProviderNotifier::changed,
                                        this, &MainListController::tasksChanged);
        }
        // The list comes first so that a page can build the view for it before the tasks arrive.
        emit mainListChanged();
        emit tasksChanged();
        return;
    }
    emit mainListChanged();
}

std::optional<db::TaskList> MainListController::mainList() const
{
    const auto& value = m_appServices.mainListProvider.value();
    // There are two layers: no data means not loaded, and data holding an empty optional means the
    // space has no main list. Both come out as none.
    return value.data ? *value.data : std::nullopt;
}

std::shared_ptr<const repo::TaskRecords> MainListController::allTasks() const
{
    std::shared_ptr<const repo::TaskRecords> all =
        m_followedId ? m_appServices.tasksOfListProvider(*m_followedId).value().data.shared() : nullptr;
    // Never gives null, which the callers rely on when they dereference the result untested.
    return all ? all : std::make_shared<const repo::TaskRecords>();
}

std::vector<db::Task> MainListController::tasks() const
{
    return allTasks()->toVector();
}

std::shared_ptr<const repo::TaskRecords> MainListController::shownTasks() const
{
    const auto isDone = [](const db::Task& task) { return task.done; };
    std::shared_ptr<const repo::TaskRecords> all = allTasks();
    if (m_showDone || std::none_of(all->begin(), all->end(), isDone))
        return all;
    // Reached only when something is really hidden: of five tasks with two done, the three open
    // ones are copied into a new result.
    std::vector<db::Task> open;
    std::copy_if(all->begin(), all->end(), std::back_inserter(open), std::not_fn(isDone));
    return std::make_shared<const repo::TaskRecords>(std::move(open));
}

QStringList MainListController::openTaskTitles() const
{
    QStringList titles;
    for (const db::Task& task : *allTasks()) {
        if (!task.done)
            titles << task.title;
    }
    return titles;
}

void MainListController::toggleShowDone()
{
    m_showDone = !m_showDone;
    emit tasksChanged();
}

QString MainListController::title() const
{
    const Localization& localization = m_appServices.localizationProvider.read();
    return localization.l10n().mainListTitle(
        weekdayMonthDayLabel(m_appServices.clock().now().date(), localization.language()));
}

QFuture<db::Task> MainListController::addTask(const QString& title)
{
    // The list and the day are fixed at the call, so a write that runs later still uses what the
    // user saw.
    const std::optional<db::TaskList> list = mainList();
    const QDateTime today = repo::dateOnly(m_appServices.clock().now());
    return m_appServices.write(
        [listId = list ? list->id : QString(), title, today](repo::Repository& repository) {
            // Thrown inside the write, so that a missing list is reported the way a failed write
            // is.
            if (listId.isEmpty())
                throw std::runtime_error("there is no main list");
            repo::NewTask options;
            options.scheduledDate = today;
            return repository.createTask(listId, title, options);
        });
}

std::optional<ExportedText> MainListController::exportText() const
{
    const std::optional<db::TaskList> list = mainList();
    if (!list)
        return std::nullopt;
    // Read once, so that the file name and the text carry the same date even around midnight.
    const QDate today = m_appServices.clock().now().date();
    return ExportedText{taskListFileName(*list, today), taskListAsText(*list, tasks(), today)};
}

} // namespace tavrik::ui
