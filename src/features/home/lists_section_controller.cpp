/*
 * Turns the results of five providers into one sorted and filtered row of cards. A change in one
 * of them runs rebuild(), which brings the index of first tasks up to date, takes over or remakes
 * the card of each list and note, sorts and filters them, and emits changed() if the outcome
 * differs. Writes go the other way, through AppServices::write, and leave the cards alone: these
 * change only when a provider reports a new value.
 */
#include "features/home/lists_section_controller.h"

#include "core/app_services.h"
#include "data/repository/repository.h"
#include "features/motion/today_snapshot.h"
#include "platform/sql/table.h"

#include <QHash>

#include <algorithm>

namespace tavrik::ui {

namespace {

// The query must already be lower case, as only the card's text is lowered here. A card without a
// list must hold a note, since that is read without a check.
bool matches(const HomeCard& card, const QString& query)
{
    if (card.list)
        return card.list->name.toLower().contains(query);
    return card.note->title.toLower().contains(query) || card.note->body.toLower().contains(query);
}

} // namespace

ListsSectionController::ListsSectionController(AppServices& appServices, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
{
    for (ProviderNotifier* source : std::initializer_list<ProviderNotifier*>{
             &appServices.otherListsProvider, &appServices.notesProvider, &appServices.listCardTasksProvider,
             &appServices.todaySnapshotProvider(), &appServices.listsSearchProvider})
        connect(source, &ProviderNotifier::changed, this, &ListsSectionController::rebuild);
    // A new language leaves every card and count as it was, so rebuild() would stay silent. The
    // signal is passed on directly, because countsLine() and movedMessage() now give other text.
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &ListsSectionController::changed);
    // Picks up what the providers have already read. Nobody can be connected to changed() yet, so
    // an owner reads cards() after construction.
    rebuild();
}

void ListsSectionController::rebuild()
{
    const auto& lists = m_appServices.otherListsProvider.value();
    const auto& notes = m_appServices.notesProvider.value();
    const auto& states = m_appServices.todaySnapshotProvider().value();
    // Has to come before the sources are gathered, since they take the address of m_countedTasks.
    takeFirstTasks();
    Sources sources{lists.hasData() ? lists.data.shared() : nullptr,
                    notes.hasData() ? notes.data.shared() : nullptr, m_countedTasks.shared()};
    // A tick changes the day states and at most one list's first tasks: only what came anew is compared.
    const bool listsAnew = sources.lists != m_sources.lists;
    // The comparisons need the previous sources, so they come before the new ones are moved into
    // m_sources.
    const bool notesAnew = sources.notes != m_sources.notes;
    const bool firstTasksAnew = sources.firstTasks != m_sources.firstTasks;
    m_sources = std::move(sources);

    std::vector<Card> all;
    QHash<QString, Card> listCards;
    QHash<QString, Card> noteCards;
    const int listCount = lists.hasData() ? int(lists.data->size()) : 0;
    const int noteCount = notes.hasData() ? int(notes.data->size()) : 0;
    // Each list's live tasks are counted by the day states of every task; until they are read, a card
    // counts the tasks it shows.
    const repo::TaskDayStates* counted = states.hasData() ? &states.data->tasks : nullptr;
    // Stands in for a list without first tasks. It is declared outside the loop because shown
    // refers to it.
    const std::vector<db::Task> none;
    if (lists.hasData())
        for (const db::TaskList& list : *lists.data) {
            const auto first = m_firstTasksOfList.constFind(list.id);
            const std::vector<db::Task>& shown = first != m_firstTasksOfList.constEnd() ? **first : none;
            const repo::ListDayStates* ofList = counted ? counted->list(list.id) : nullptr;
            // A list missing from the day states has no live tasks and counts 0. With 40 live
            // tasks and 3 of them on the card, the count is 3 until the states are read, then 40,
            // and that change alone remakes the card.
            const int count = counted ? (ofList ? int(ofList->size()) : 0) : int(shown.size());
            Card card = m_listCards.value(list.id);
            // A null card means a list not seen in the last pass. Rows and first tasks are
            // compared by value only when their result has a new address; otherwise the old card
            // was made from the same data and the comparison is skipped.
            if (!card || card->taskCount != count || (listsAnew && *card->list != list) ||
                (firstTasksAnew && card->firstTasks != shown))
                card = std::make_shared<const HomeCard>(
                    HomeCard{list.updatedAt, list, shown, count, std::nullopt});
            listCards.insert(list.id, card);
            all.push_back(std::move(card));
        }
    if (notes.hasData())
        for (const db::Note& note : *notes.data) {
            Card card = m_noteCards.value(note.id);
            if (!card || (notesAnew && *card->note != note))
                card = std::make_shared<const HomeCard>(HomeCard{note.updatedAt, std::nullopt, {}, 0, note});
            noteCards.insert(note.id, card);
            all.push_back(std::move(card));
        }
    // Replacing the whole hash also drops the cards of lists that are gone. The hashes are filled
    // before the filter, so clearing a query brings back the same card objects.
    m_listCards = std::move(listCards);
    m_noteCards = std::move(noteCards);
    // Stable, so that equal times keep lists before notes in their queries' order.
    std::stable_sort(all.begin(), all.end(),
                     [](const Card& a, const Card& b) { return a->updatedAt > b->updatedAt; });

    const QString query = m_appServices.listsSearchProvider.value().toLower();
    std::vector<Card> cards;
    for (Card& card : all)
        if (query.isEmpty() || matches(*card, query))
            cards.push_back(std::move(card));
    // Cards are compared by pointer, which suffices because an unchanged card keeps its object.
    // The counts need their own test: with the query "milk", a new list "Work" leaves the shown
    // cards alone but raises the list count.
    if (cards == m_cards && listCount == m_listCount && noteCount == m_noteCount)
        return;
    m_cards = std::move(cards);
    m_listCount = listCount;
    m_noteCount = noteCount;
    emit changed();
}

// The hash points into the vectors of m_countedTasks, so both have to be replaced together. When
// there is no data, both end up empty and each list falls back to no first tasks.
void ListsSectionController::takeFirstTasks()
{
    const auto& tasks = m_appServices.listCardTasksProvider.value();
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
        m_firstTasksOfList.insert(ofList.listId, &ofList.first);
}

QString ListsSectionController::countsLine() const
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    return l10n.homeListsCount(m_listCount) + QStringLiteral(" · ") + l10n.homeNotesCount(m_noteCount);
}

bool ListsSectionController::acceptsDrop(const db::TaskList& list, const TaskDrag& drag)
{
    return list.sharedRole != u"viewer" && drag.sourceListId != list.id;
}

QFuture<bool> ListsSectionController::drop(const db::TaskList& list, const TaskDrag& drag)
{
    // A refused drop writes nothing and reports false at once.
    if (!acceptsDrop(list, drag))
        return QtFuture::makeReadyFuture(false);
    // The task and list are captured by value, so the write does not depend on the caller's
    // references. A std::exception from it skips the first continuation and becomes false, so the
    // caller sees a plain result.
    return m_appServices
        .write([task = drag.task, list](repo::Repository& r) { return r.moveTask(task, list); })
        .then([] { return true; })
        .onFailed([](const std::exception&) { return false; });
}

QFuture<void> ListsSectionController::undoDrop(const db::TaskList& list, const TaskDrag& drag)
{
    // Decided on the stored rows in the same write: the source list may have been deleted and the task
    // changed or moved on while the undo was offered.
    return m_appServices.write(
        [taskId = drag.task.id, droppedInto = list.id, sourceId = drag.sourceListId](repo::Repository& r) {
            return r.moveTaskBack(taskId, droppedInto, sourceId);
        });
}

QFuture<void> ListsSectionController::toggleTask(const db::Task& task)
{
    return toggleTask(m_appServices, task);
}

// Uses no controller, so it works after the section is gone. Unlike in drop(), a failure stays in
// the returned future.
QFuture<void> ListsSectionController::toggleTask(AppServices& appServices, const db::Task& task)
{
    return appServices.write([task](repo::Repository& r) { return r.toggleTask(task); });
}

QString ListsSectionController::movedMessage(const db::TaskList& list) const
{
    return m_appServices.localizationProvider.read().l10n().homeMovedToList(list.name);
}

} // namespace tavrik::ui
