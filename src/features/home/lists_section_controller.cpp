#include "features/home/lists_section_controller.h"

#include "core/app_services.h"
#include "features/motion/today_snapshot.h"
#include "platform/sql/table.h"

#include <QHash>

#include <algorithm>

namespace tavrik::ui {

namespace {

bool matches(const HomeCard& card, const QString& query)
{
    if (card.list)
        return card.list->name.toLower().contains(query);
    return card.note->title.toLower().contains(query) || card.note->body.toLower().contains(query);
}

} // namespace

ListsSectionController::ListsSectionController(AppServices& providers, QObject* parent)
    : QObject(parent)
    , m_providers(providers)
{
    for (ProviderNotifier* source : std::initializer_list<ProviderNotifier*>{
             &providers.otherListsProvider, &providers.notesProvider, &providers.listCardTasksProvider,
             &providers.todaySnapshotProvider(), &providers.listsSearchProvider})
        connect(source, &ProviderNotifier::changed, this, &ListsSectionController::rebuild);
    connect(&providers.localizationProvider.read(), &Localization::changed, this,
            &ListsSectionController::changed);
    rebuild();
}

void ListsSectionController::rebuild()
{
    const auto& lists = m_providers.otherListsProvider.value();
    const auto& notes = m_providers.notesProvider.value();
    takeFirstTasks();

    std::vector<HomeCard> all;
    m_listCount = lists.hasData() ? int(lists.data->size()) : 0;
    m_noteCount = notes.hasData() ? int(notes.data->size()) : 0;
    // Each list's live tasks are counted by the day states of every task; until they are read, a card
    // counts the tasks it shows.
    const auto& states = m_providers.todaySnapshotProvider().value();
    const repo::TaskDayStates* counted = states.hasData() ? &states.data->tasks : nullptr;
    if (lists.hasData())
        for (const db::TaskList& list : *lists.data) {
            std::vector<db::Task> first = m_firstTasksOfList.value(list.id);
            const repo::ListDayStates* ofList = counted ? counted->list(list.id) : nullptr;
            const int count = counted ? (ofList ? int(ofList->size()) : 0) : int(first.size());
            all.push_back({list.updatedAt, list, std::move(first), count, std::nullopt});
        }
    if (notes.hasData())
        for (const db::Note& note : *notes.data)
            all.push_back({note.updatedAt, std::nullopt, {}, 0, note});
    // Stable, so that equal times keep lists before notes in their queries' order.
    std::stable_sort(all.begin(), all.end(),
                     [](const HomeCard& a, const HomeCard& b) { return a.updatedAt > b.updatedAt; });

    const QString query = m_providers.listsSearchProvider.value().toLower();
    m_cards.clear();
    for (HomeCard& card : all)
        if (query.isEmpty() || matches(card, query))
            m_cards.push_back(std::move(card));
    emit changed();
}

void ListsSectionController::takeFirstTasks()
{
    const auto& tasks = m_providers.listCardTasksProvider.value();
    const SharedValue<std::vector<repo::ListCardTasks>> current =
        tasks.hasData() ? tasks.data : decltype(tasks.data)();
    // The counted result is kept, so that its address is not taken by a later one.
    if ((current ? &*current : nullptr) == (m_countedTasks ? &*m_countedTasks : nullptr))
        return;
    m_countedTasks = current;
    m_firstTasksOfList.clear();
    if (!current)
        return;
    for (const repo::ListCardTasks& ofList : *current)
        m_firstTasksOfList.insert(ofList.listId, ofList.first);
}

QString ListsSectionController::countsLine() const
{
    const AppLocalizations& l10n = m_providers.localizationProvider.read().l10n();
    return l10n.homeListsCount(m_listCount) + QStringLiteral(" · ") + l10n.homeNotesCount(m_noteCount);
}

bool ListsSectionController::acceptsDrop(const db::TaskList& list, const TaskDrag& drag)
{
    return list.sharedRole != u"viewer" && drag.sourceListId != list.id;
}

QFuture<bool> ListsSectionController::drop(const db::TaskList& list, const TaskDrag& drag)
{
    if (!acceptsDrop(list, drag))
        return QtFuture::makeReadyFuture(false);
    return m_providers.write([task = drag.task, list](repo::Repository& r) { return r.moveTask(task, list); })
        .then([] { return true; })
        .onFailed([](const std::exception&) { return false; });
}

QFuture<void> ListsSectionController::undoDrop(const db::TaskList& list, const TaskDrag& drag)
{
    // Decided on the stored rows in the same write: the source list may have been deleted and the task
    // changed or moved on while the undo was offered.
    return m_providers.write(
        [taskId = drag.task.id, droppedInto = list.id, sourceId = drag.sourceListId](repo::Repository& r) {
            return r.moveTaskBack(taskId, droppedInto, sourceId);
        });
}

QString ListsSectionController::movedMessage(const db::TaskList& list) const
{
    return m_providers.localizationProvider.read().l10n().homeMovedToList(list.name);
}

} // namespace tavrik::ui
