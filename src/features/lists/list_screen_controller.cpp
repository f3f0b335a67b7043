/*
 * Stands between the list page and the data layer. Reads go to the service providers on each call
 * and nothing is cached here, so listChanged and tasksChanged carry no data and tell the page to
 * ask again. Changes are handed to AppServices::write as callables on the repository, and their
 * results come back through futures. The callables capture ids and lists by value, so they do not
 * depend on the controller still existing.
 */
#include "features/lists/list_screen_controller.h"

#include "core/app_services.h"
#include "data/repository/repository.h"
#include "features/export/text_export.h"
#include "features/lists/list_menu_entries.h"

#include <algorithm>

namespace tavrik::ui {

ListScreenController::ListScreenController(AppServices& appServices, QString listId, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
    , m_listId(std::move(listId))
{
    connect(&appServices.listProvider(m_listId), &ProviderNotifier::changed, this,
            &ListScreenController::listChanged);
    connect(&appServices.tasksOfListProvider(m_listId), &ProviderNotifier::changed, this,
            &ListScreenController::tasksChanged);
    // Started now, so that the merge sheet finds the lists loaded.
    appServices.mainListProvider.value();
    appServices.otherListsProvider.value();
}

// Folds three cases into one empty result: not loaded, no such list, and deleted. Otherwise it
// returns a copy, which stays as it is when the provider moves on.
std::optional<db::TaskList> ListScreenController::list() const
{
    const auto& value = m_appServices.listProvider(m_listId).value();
    if (!value.data || !*value.data || (*value.data)->deletedAt)
        return std::nullopt;
    return **value.data;
}

// Callers may dereference the result without a check: before the first data arrives they get an
// empty set, which looks the same as a list without tasks.
std::shared_ptr<const repo::TaskRecords> ListScreenController::tasks() const
{
    const auto& value = m_appServices.tasksOfListProvider(m_listId).value();
    return value.data ? value.data.shared() : std::make_shared<const repo::TaskRecords>();
}

// False also while no list is loaded, so this alone does not prove that the user may write.
bool ListScreenController::readOnly() const
{
    const std::optional<db::TaskList> shown = list();
    return shown && isViewerList(*shown);
}

QStringList ListScreenController::openTaskTitles() const
{
    QStringList titles;
    for (const db::Task& task : *tasks()) {
        if (!task.done)
            titles << task.title;
    }
    return titles;
}

QFuture<db::Task> ListScreenController::addTask(const QString& title)
{
    return m_appServices.write(
        [id = m_listId, title](repo::Repository& repository) { return repository.createTask(id, title); });
}

QFuture<void> ListScreenController::sortOpenFirst()
{
    return m_appServices.write(
        [id = m_listId](repo::Repository& repository) { return repository.sortOpenFirst(id); });
}

QFuture<void> ListScreenController::moveToOtherSpace(const db::TaskList& list)
{
    // Any space other than "work" counts as the other side: "work" becomes "personal", and
    // everything else becomes "work".
    const QString space = list.space == u"work" ? QStringLiteral("personal") : QStringLiteral("work");
    return m_appServices.write([list, space](repo::Repository& repository) {
        // The designated initialiser sets one field of the update and leaves the others at their
        // defaults; rename, colour and archive do the same with their own field.
        return repository.updateList(list, {.space = space});
    });
}

QFuture<void> ListScreenController::rename(const db::TaskList& list, const QString& name)
{
    return m_appServices.write(
        [list, name](repo::Repository& repository) { return repository.updateList(list, {.name = name}); });
}

QFuture<void> ListScreenController::setColor(const db::TaskList& list, const QString& color)
{
    return m_appServices.write([list, color](repo::Repository& repository) {
        return repository.updateList(list, {.color = color});
    });
}

QFuture<void> ListScreenController::setArchived(const db::TaskList& list, bool archived)
{
    return setArchived(m_appServices, list, archived);
}

// Static so that the undo of an archive works after the page and its controller are gone.
QFuture<void> ListScreenController::setArchived(AppServices& appServices, const db::TaskList& list,
                                                bool archived)
{
    return appServices.write([list, archived](repo::Repository& repository) {
        return repository.updateList(list, {.archived = archived});
    });
}

QFuture<void> ListScreenController::setProject(const db::TaskList& list,
                                               const std::optional<QString>& projectId, bool main)
{
    return m_appServices.write(
        [list, projectId, main](repo::Repository& r) { return r.setListProject(list, projectId, main); });
}

QFuture<void> ListScreenController::mergeInto(const db::TaskList& list, const db::TaskList& target)
{
    return m_appServices.write(
        [list, target](repo::Repository& repository) { return repository.mergeLists(list, target); });
}

QFuture<void> ListScreenController::deleteList()
{
    return m_appServices.write(
        [id = m_listId](repo::Repository& repository) { return repository.deleteList(id); });
}

// Offers the main list first, then the others in the provider's order. A provider without data
// adds nothing, so callers wait for both first.
std::vector<db::TaskList> ListScreenController::mergeTargets() const
{
    std::vector<db::TaskList> candidates;
    const auto& main = m_appServices.mainListProvider.value();
    if (main.data && *main.data)
        candidates.push_back(**main.data);
    const auto& others = m_appServices.otherListsProvider.value();
    if (others.data)
        candidates.insert(candidates.end(), others.data->begin(), others.data->end());
    // A list cannot be merged into itself, and a viewer may not add to a list. With main list M
    // and others A, B and C, where this page shows A and B is view-only, M and C remain.
    std::erase_if(candidates, [this](const db::TaskList& l) { return l.id == m_listId || isViewerList(l); });
    return candidates;
}

ExportedText ListScreenController::exportText(const db::TaskList& list) const
{
    // The date is read once, so the file name and the text agree even around midnight.
    const QDate today = m_appServices.clock().now().date();
    return {taskListFileName(list, today), taskListAsText(list, *tasks(), today)};
}

int ListScreenController::emptyBoxHeight(int availableHeight, bool withAddRow)
{
    // With 600 pixels available the box gets 464 above an add row, or 600 without one. With 200
    // and an add row, 64 would be left, so the minimum of 120 applies and the page scrolls.
    return std::max(availableHeight - (withAddRow ? 136 : 0), 120);
}

} // namespace tavrik::ui
