/*
 * Follows the main list and, through it, the tasks of that list, and keeps a running count of the
 * open ones. followMainList() moves the task connection when the list's id changes; followTasks()
 * then takes each new result, and both end in changed(). The list's buttons write through
 * AppServices::write without touching m_tasks, which is replaced only from the providers.
 */
#include "features/home/main_section_controller.h"

#include "core/app_services.h"
#include "data/repository/repository.h"
#include "platform/sql/row_patches.h"

#include <algorithm>

namespace tavrik::ui {

MainSectionController::MainSectionController(AppServices& appServices, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
{
    connect(&appServices.mainListProvider, &ProviderNotifier::changed, this,
            &MainSectionController::followMainList);
    // Only canOpenSticky() depends on this provider, so nothing has to be read again.
    connect(&appServices.desktopProvider, &ProviderNotifier::changed, this, &MainSectionController::changed);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &MainSectionController::changed);
    followMainList();
}

void MainSectionController::followMainList()
{
    const auto& value = m_appServices.mainListProvider.value();
    std::optional<db::TaskList> list = value.hasData() ? *value.data : std::nullopt;
    // Compared by id, so a renamed list keeps its tasks and connection and is merely announced.
    // Two missing lists do not count as the same, which only resets what is already empty.
    const bool sameList = list && m_mainList && list->id == m_mainList->id;
    m_mainList = std::move(list);
    if (!sameList) {
        // Without this, changes of the previous list's tasks would go on calling followTasks().
        // For the first list the connection is empty and the call does nothing.
        disconnect(m_tasksConnection);
        // Tasks and count are reset together, because countOpen() may add differences to the old
        // count and needs it to fit m_tasks.
        m_tasks = std::make_shared<const repo::TaskRecords>();
        m_openCount = 0;
        if (m_mainList) {
            m_tasksConnection =
                connect(&m_appServices.tasksOfListProvider(m_mainList->id), &ProviderNotifier::changed, this,
                        &MainSectionController::followTasks);
            // The provider may already hold the tasks, in which case no signal would follow.
            // followTasks() emits changed() itself, hence the return.
            followTasks();
            return;
        }
    }
    emit changed();
}

void MainSectionController::followTasks()
{
    if (!m_mainList)
        return;
    const auto& value = m_appServices.tasksOfListProvider(m_mainList->id).value();
    // The same address means the same result, so nothing is recounted. While there is no data, the
    // tasks taken last stay.
    if (value.hasData() && value.data.shared() != m_tasks) {
        std::shared_ptr<const repo::TaskRecords> fresh = value.data.shared();
        // Must run before m_tasks is replaced, since it compares the two results.
        countOpen(fresh);
        m_tasks = std::move(fresh);
    }
    m_tasksPartial = value.hasData() && value.loading;
    emit changed();
}

QString MainSectionController::subtitle() const
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    if (!m_mainList)
        return l10n.homeSyncingAccount();
    if (m_tasksPartial)
        return QString(QChar::Nbsp);
    return l10n.homeMainCounts(m_openCount, int(m_tasks->size()) - m_openCount);
}

void MainSectionController::countOpen(const std::shared_ptr<const repo::TaskRecords>& fresh)
{
    const auto isOpen = [](const db::Task& task) { return !task.done; };
    // A tick patches a row or two of a long list: only those can change the count.
    if (const auto replaced = sql::replacedRows(m_tasks, fresh)) {
        // A task that was open and is now done adds 0 - 1, so 5 open tasks become 4; a renamed
        // task adds 0.
        for (const std::size_t i : *replaced)
            m_openCount += int(isOpen((*fresh)[i])) - int(isOpen((*m_tasks)[i]));
        return;
    }
    m_openCount = int(std::count_if(fresh->begin(), fresh->end(), isOpen));
}

QStringList MainSectionController::openTitles() const
{
    QStringList titles;
    for (const db::Task& task : *m_tasks)
        if (!task.done)
            titles << task.title;
    return titles;
}

bool MainSectionController::canOpenSticky() const
{
    return m_appServices.desktopProvider.value() != nullptr;
}

QFuture<void> MainSectionController::addTask(const QString& title)
{
    if (!m_mainList)
        return QtFuture::makeReadyFuture();
    repo::NewTask options;
    // Today is taken from the app's clock and stored as the start of that day.
    options.scheduledDate = m_appServices.clock().now().date().startOfDay();
    return m_appServices
        .write([listId = m_mainList->id, title, options](repo::Repository& r) {
            return r.createTask(listId, title, options);
        })
        .then([](const db::Task&) {});
}

QFuture<void> MainSectionController::sortOpenFirst()
{
    if (!m_mainList)
        return QtFuture::makeReadyFuture();
    return m_appServices.write(
        [listId = m_mainList->id](repo::Repository& r) { return r.sortOpenFirst(listId); });
}

void MainSectionController::openSticky()
{
    if (DesktopWindows* desktop = m_appServices.desktopProvider.value())
        desktop->openSticky(QStringLiteral("main"));
}

QFuture<void> MainSectionController::toggleProjectTask(AppServices& appServices, const db::ProjectTask& task)
{
    return appServices.write([task](repo::Repository& r) { return r.toggleProjectTask(task); });
}

} // namespace tavrik::ui
