/*
 * Keeps the search's query, filters, results and described task rows in step with the stored data.
 * Changes to tasks, notes or projects build a new corpus on a worker thread and search it there,
 * while an edit of the query or a filter searches the present corpus at once. Changes to lists,
 * tags or checklists drop the cached rows and leave the corpus alone. resultsChanged carries true
 * after a change of data or language and false after the user's own edit. Changes to a task are
 * turned away when its list is shared with the viewer role.
 */
#include "features/search/search_controller.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "data/repository/repository.h"
#include "features/shared/day_labels.h"
#include "platform/continue_on.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace tavrik::ui {

SearchController::SearchController(AppServices& appServices, TaskRowHooks hooks, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
    , m_hooks(std::move(hooks))
{
    connect(&appServices.allTasksProvider, &ProviderNotifier::changed, this,
            &SearchController::rebuildCorpus);
    connect(&appServices.allNotesProvider, &ProviderNotifier::changed, this,
            &SearchController::rebuildCorpus);
    connect(&appServices.projectsProvider, &ProviderNotifier::changed, this,
            &SearchController::rebuildCorpus);
    connect(&appServices.mainListProvider, &ProviderNotifier::changed, this, &SearchController::readLists);
    connect(&appServices.otherListsProvider, &ProviderNotifier::changed, this, &SearchController::readLists);
    connect(&appServices.tagsProvider, &ProviderNotifier::changed, this, &SearchController::readTags);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this, [this] {
        // readLists returns early when no list text differs, yet the described rows hold
        // translated texts too, so they are dropped and announced here in any case.
        m_taskRows.clear();
        readLists();
        emit resultsChanged(true);
    });
    m_subTasks = appServices.repositoryProvider.read().watchAllSubTasks();
    connect(m_subTasks.get(), &sql::LiveQueryBase::changed, this, &SearchController::readChecklists);
    // The hook may keep this callback longer than the controller lives; the guard turns a late
    // call into nothing.
    m_hooks.watchPlayer([guard = QPointer<SearchController>(this)] {
        if (guard)
            emit guard->playButtonsChanged();
    });
    // The connections report later changes, so the values already there are read once by hand.
    readLists();
    readTags();
    rebuildCorpus();
}

const AppLocalizations& SearchController::l10n() const
{
    return m_appServices.localizationProvider.read().l10n();
}

QString SearchController::language() const
{
    return m_appServices.localizationProvider.read().language();
}

void SearchController::rebuildCorpus()
{
    // One build at a time, so that an older build never lands after a newer one; writes meanwhile are
    // taken by one more build once it lands.
    if (m_building) {
        m_buildAgain = true;
        return;
    }
    m_building = true;
    // The worker gets copies of the values, the query and the filters and does not touch this
    // object. Its share in the previous corpus keeps that one alive while the new corpus is built
    // from a raw pointer to it.
    continueOn(
        this,
        QtConcurrent::run([tasks = valueOrEmpty(m_appServices.allTasksProvider),
                           notes = valueOrEmpty(m_appServices.allNotesProvider),
                           projects = valueOrEmpty(m_appServices.projectsProvider), previous = m_corpus,
                           query = m_query, filters = m_filters]() mutable {
            return findInCorpus(std::make_shared<const SearchCorpus>(std::move(tasks), std::move(notes),
                                                                     std::move(projects), previous.get()),
                                query, filters);
        }),
        [this, query = m_query, filters = m_filters](SearchResults results) {
            // A described row can hold a project's name, which may have changed although its task
            // did not.
            m_taskRows.clear();
            m_corpus = results.corpus;
            // The user may have typed on while the worker ran. If the build began with "mil" and
            // the field now holds "milk", its results are dropped and the new corpus, stored just
            // above, is searched again.
            if (query == m_query && filters == m_filters) {
                m_results = std::move(results);
                emit resultsChanged(true);
            } else {
                find(true);
            }
            corpusBuilt();
        },
        [this](const std::exception_ptr&) { corpusBuilt(); });
}

// Ends a build whether it succeeded or failed; a failure leaves the old corpus and results in
// place. m_building must be cleared first, or rebuildCorpus would just note another request and no
// build would start again. The request is cleared before the new build starts, so three changes
// during one build lead to one more build, not three.
void SearchController::corpusBuilt()
{
    m_building = false;
    if (std::exchange(m_buildAgain, false))
        rebuildCorpus();
}

void SearchController::readLists()
{
    std::vector<Choice> lists;
    QSet<QString> viewerLists;
    if (const auto main = valueOrEmpty(m_appServices.mainListProvider))
        lists.push_back({main->id, l10n().searchMainList()});
    for (const db::TaskList& list : valueOrEmpty(m_appServices.otherListsProvider)) {
        lists.push_back({list.id, list.name});
        if (list.sharedRole == u"viewer")
            viewerLists.insert(list.id);
    }
    // Providers can report a change that alters nothing shown here; then the cached rows stay and
    // no signal is sent.
    if (lists == m_lists && viewerLists == m_viewerLists)
        return;
    m_lists = std::move(lists);
    m_viewerLists = std::move(viewerLists);
    m_taskRows.clear();
    m_listTexts.clear();
    for (const Choice& list : m_lists)
        m_listTexts.insert(list.value, list.text);
    // The chip's label and its menu show list names, so a renamed list has to reach them as well.
    emit filtersChanged();
    emit resultsChanged(true);
}

void SearchController::readTags()
{
    m_tags = valueOrEmpty(m_appServices.tagsProvider);
    m_taskRows.clear();
    emit filtersChanged();
    emit resultsChanged(true);
}

// Counts afresh from all checklist items: a task with three items, two of them done, gets total 3
// and done 2. A task without items has no entry.
void SearchController::readChecklists()
{
    m_checklists.clear();
    for (const db::SubTask& item : *m_subTasks->value()) {
        ChecklistCount& count = m_checklists[item.taskId];
        ++count.total;
        count.done += item.done ? 1 : 0;
    }
    m_taskRows.clear();
    emit resultsChanged(true);
}

void SearchController::find(bool fromStore)
{
    m_results = findInCorpus(m_corpus, m_query, m_filters);
    emit resultsChanged(fromStore);
}

void SearchController::filtersEdited()
{
    emit filtersChanged();
    find(false);
}

void SearchController::setInput(const QString& text)
{
    // The comparison comes after folding, so an edit that folds to the same query starts no
    // search.
    QString query = foldQuery(text);
    if (query == m_query)
        return;
    m_query = std::move(query);
    find(false);
}

void SearchController::toggleKind(SearchKind kind)
{
    const int bit = int(kind);
    // Taking away the lowest set bit leaves zero when just one kind is on: 4 & 3 is 0, but 5 & 4
    // is 4. The last kind cannot be turned off, as the branch below then sets its bit again, so
    // one kind is left to search.
    const bool onlyOne = (m_filters.kinds & (m_filters.kinds - 1)) == 0;
    if (m_filters.has(kind) && !onlyOne)
        m_filters.kinds &= ~bit;
    else
        m_filters.kinds |= bit;
    filtersEdited();
}

void SearchController::setDone(DoneFilter done)
{
    m_filters.done = done;
    filtersEdited();
}

void SearchController::choosePriority(int priority)
{
    // A negative number, such as the -1 of the first choice, lifts the filter; 0 is a real filter,
    // for tasks without a priority.
    m_filters.priority = priority < 0 ? std::nullopt : std::optional<int>(priority);
    filtersEdited();
}

void SearchController::chooseList(const QString& listId)
{
    // The first entry of the menu has an empty value and means any list. Types and tags follow the
    // same rule below.
    m_filters.listId = listId.isEmpty() ? std::nullopt : std::optional<QString>(listId);
    filtersEdited();
}

void SearchController::chooseType(const QString& type)
{
    m_filters.type = type.isEmpty() ? std::nullopt : std::optional<QString>(type);
    filtersEdited();
}

void SearchController::chooseTag(const QString& tagId)
{
    m_filters.tagId = tagId.isEmpty() ? std::nullopt : std::optional<QString>(tagId);
    filtersEdited();
}

QString SearchController::countText() const
{
    return l10n().searchResults(m_results.total());
}

QString SearchController::emptyText() const
{
    // Without a query the start hint is shown, whatever filters are set.
    return m_query.isEmpty() ? l10n().searchStartHint() : l10n().searchNoMatches();
}

QString SearchController::doneLabel() const
{
    switch (m_filters.done) {
    case DoneFilter::open:
        return l10n().searchDoneOpen();
    case DoneFilter::done:
        return l10n().searchDoneDone();
    case DoneFilter::all:
        break;
    }
    return l10n().searchDoneAll();
}

QString SearchController::priorityLabel() const
{
    return m_filters.priority ? AppColors::priorityLabelL10n(l10n(), *m_filters.priority)
                              : l10n().searchPriority();
}

QString SearchController::listLabel() const
{
    // A chosen list that is no longer known shows the general label, while the filter itself stays
    // set.
    if (m_filters.listId)
        if (const auto found = m_listTexts.constFind(*m_filters.listId); found != m_listTexts.cend())
            return *found;
    return l10n().searchList();
}

QString SearchController::typeLabel() const
{
    if (!m_filters.type)
        return l10n().searchType();
    // The entry for any type has an empty value and is passed over. A type without an entry is
    // shown by its stored name.
    for (const Choice& choice : typeChoices())
        if (!choice.value.isEmpty() && choice.value == *m_filters.type)
            return choice.text;
    return *m_filters.type;
}

QString SearchController::tagLabel() const
{
    if (!m_filters.tagId)
        return l10n().searchTag();
    for (const db::Tag& tag : m_tags)
        if (tag.id == *m_filters.tagId)
            return QLatin1Char('#') + tag.name;
    // The chosen tag is not among those read, so the bare sign still shows that a filter is set.
    return QStringLiteral("#");
}

std::vector<SearchController::Choice> SearchController::doneChoices() const
{
    return {{QStringLiteral("all"), l10n().searchDoneAll()},
            {QStringLiteral("open"), l10n().searchDoneOpenOnly()},
            {QStringLiteral("done"), l10n().searchDoneDoneOnly()}};
}

std::vector<SearchController::Choice> SearchController::priorityChoices() const
{
    return {{QStringLiteral("-1"), l10n().searchAnyPriority()},
            {QStringLiteral("3"), l10n().priorityHigh()},
            {QStringLiteral("2"), l10n().priorityMedium()},
            {QStringLiteral("1"), l10n().priorityLow()},
            {QStringLiteral("0"), l10n().searchNoPriority()}};
}

std::vector<SearchController::Choice> SearchController::listChoices() const
{
    std::vector<Choice> choices{{QString(), l10n().searchAnyList()}};
    choices.insert(choices.end(), m_lists.begin(), m_lists.end());
    return choices;
}

std::vector<SearchController::Choice> SearchController::typeChoices() const
{
    return {{QString(), l10n().searchAnyType()},
            {QStringLiteral("text"), l10n().searchTypeText()},
            {QStringLiteral("voice"), l10n().searchTypeVoice()},
            {QStringLiteral("image"), l10n().searchTypeImage()},
            {QStringLiteral("video"), l10n().searchTypeVideo()}};
}

std::vector<SearchController::Choice> SearchController::tagChoices() const
{
    std::vector<Choice> choices{{QString(), l10n().searchAnyTag()}};
    for (const db::Tag& tag : m_tags)
        choices.push_back({tag.id, QLatin1Char('#') + tag.name});
    return choices;
}

QString SearchController::taskDetail(const db::Task& task) const
{
    QString detail = m_listTexts.value(task.listId);
    if (task.scheduledDate)
        detail += QStringLiteral(" · ") + monthDayLabel(task.scheduledDate->date(), language());
    return detail;
}

// Describes a task once and keeps the row until its data changes. The reference points into the
// cache, which a later call or change may clear or refill, so it should be used at once and not
// stored.
const TaskRowInfo& SearchController::taskRow(const db::Task& task) const
{
    const QDate today = m_appServices.clock().now().date();
    // Rows are described relative to today, so at the first request after midnight all of them are
    // dropped.
    if (today != m_rowsDescribedOn) {
        m_taskRows.clear();
        m_rowsDescribedOn = today;
    }
    // The stored task is compared as a whole, so an edited task is described again and replaces
    // its old row.
    if (const auto found = m_taskRows.constFind(task.id); found != m_taskRows.cend() && found->task == task)
        return *found;
    TaskRowSources sources;
    sources.today = today;
    sources.readOnly = isViewersTask(task);
    sources.tags = m_tags;
    sources.checklists = m_checklists;
    sources.projectName = [this](const QString& projectId) -> std::optional<QString> {
        for (const db::Project& project : valueOrEmpty(m_appServices.projectsProvider))
            if (project.id == projectId)
                return project.name;
        return std::nullopt;
    };
    return *m_taskRows.insert(task.id, describeTaskRow(task, sources, l10n()));
}

bool SearchController::isViewersTask(const db::Task& task) const
{
    return m_viewerLists.contains(task.listId);
}

void SearchController::tapTask(const db::Task& task)
{
    if (isViewersTask(task))
        return;
    // The order decides: a task with a project posts an update even if it also refers to another
    // task, and the editor opens when it has neither.
    if (task.projectId)
        m_hooks.postUpdateForProject(*task.projectId);
    else if (task.refProjectTaskId || task.refTaskId)
        m_hooks.openTodayRefTarget(task);
    else
        m_hooks.openEditor(task);
}

QFuture<void> SearchController::checkTask(const db::Task& task, QObject* context, OfferUndo offerUndo)
{
    // The server refuses a viewer's change, so none is queued.
    if (isViewersTask(task))
        return QtFuture::makeReadyFuture();
    // A project's item that is already done skips this branch, so taking its check mark away goes
    // through the usual toggle.
    if (task.projectId && !task.done) {
        // Posting the day's update marks the item done.
        m_hooks.postUpdateForProject(*task.projectId);
        // This future is ready at once and does not tell when, or whether, the update was posted.
        return QtFuture::makeReadyFuture();
    }
    return toggleWithUndo(m_appServices, context, task, std::move(offerUndo));
}

void SearchController::taskActions(const db::Task& task)
{
    if (isViewersTask(task))
        return;
    m_hooks.showTaskActions(task, {});
}

QFuture<void> SearchController::setPriority(const db::Task& task, int priority)
{
    if (isViewersTask(task))
        return QtFuture::makeReadyFuture();
    // The write may run after this call has returned, so it gets its own copy of the task.
    return m_appServices.write(
        [task, priority](repo::Repository& r) { return r.setPriority(task, priority); });
}

void SearchController::carryBadge(const db::Task& task)
{
    const TaskRowInfo& row = taskRow(task);
    // A carry of 1 day opens nothing; the sheet starts at 2.
    if (row.carryDays > 1 && !isViewersTask(task))
        m_hooks.showCarrySheet(task, row.carryDays);
}

void SearchController::togglePlay(const db::Task& task)
{
    // The media id and the title are copied below because the answer may come after the caller's
    // task is gone.
    if (!task.mediaId)
        return;
    // The row's media item may not have been read yet: the first click waits for it.
    m_appServices.mediaItemProvider(*task.mediaId)
        .whenReady(this, [this, mediaId = *task.mediaId,
                          title = task.title](const AsyncValue<std::optional<db::MediaItem>>& media) {
            // After a failed read, or when there is no such item, the player is still called, with
            // no url beside the media id.
            m_hooks.togglePlay(mediaId, media.hasData() && *media.data ? (*media.data)->url : std::nullopt,
                               title);
        });
}

PlayButtonLook SearchController::playButton(const QString& mediaId) const
{
    return m_hooks.playButton(mediaId);
}

} // namespace tavrik::ui
