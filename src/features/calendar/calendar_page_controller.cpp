/*
 * Chooses the days to read from the store and turns the results into counts and task lists for the
 * grid and the day section. The main list and the archive come in through reload(), the tasks
 * through the signals of m_query, and both leave as dataChanged(); user actions leave as
 * viewChanged(). Actions that can move the range in view call follow() before they emit, so the
 * query already fits when the screen redraws. m_days is filled from m_tasks and asked together
 * with it, so the two must change together.
 */
#include "features/calendar/calendar_page_controller.h"

#include "core/app_services.h"
#include "data/repository/repository.h"
#include "platform/sql/row_patches.h"

#include <algorithm>

namespace tavrik::ui {

namespace {

// A value that is loading counts as empty even if it still has earlier data.
template <class T>
T dataOrEmpty(const AsyncValue<T>& value)
{
    return value.hasData() && !value.loading ? *value.data : T{};
}

// The provider's own result, not a copy.
template <class T>
std::shared_ptr<const T> sharedOrEmpty(const AsyncValue<T>& value)
{
    return value.hasData() && !value.loading ? value.data.shared() : std::make_shared<const T>();
}

template <class T>
std::vector<T> onDay(const std::map<QDate, std::vector<T>>& buckets, const QDate& day)
{
    const auto found = buckets.find(day);
    return found == buckets.end() ? std::vector<T>{} : found->second;
}

// Counts without copying the entries, as cells() asks this for each day of the month.
int archivedOn(const std::map<QDate, std::vector<db::ArchiveEntry>>& archived, const QDate& day)
{
    const auto found = archived.find(day);
    return found == archived.end() ? 0 : int(found->second.size());
}

} // namespace

// today() reads m_appServices, so that member must stay declared before m_month and m_selected.
// Nothing is read from the store yet; reload() returns at once until setShown(true).
CalendarPageController::CalendarPageController(AppServices& appServices, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
    , m_month(domain::firstOfMonth(today()))
    , m_selected(today())
{
    for (ProviderNotifier* source : std::initializer_list<ProviderNotifier*>{&appServices.archiveProvider,
                                                                             &appServices.mainListProvider})
        connect(source, &ProviderNotifier::changed, this, &CalendarPageController::reload);
}

QDate CalendarPageController::today() const
{
    return m_appServices.clock().now().toLocalTime().date();
}

void CalendarPageController::setShown(bool shown)
{
    // Show events may repeat; only a real change reads the store or lets go of it.
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        reload();
        return;
    }
    // Hidden, the calendar neither reads nor holds what the store has for its days.
    m_query.reset();
    // Cleared along with the query, so that follow() opens a new one when the screen is shown
    // again.
    m_followed.reset();
    forgetTasks();
    m_archived.clear();
}

void CalendarPageController::reload()
{
    if (!m_shown)
        return;
    m_mainList = dataOrEmpty(m_appServices.mainListProvider.value());
    m_archived = domain::archiveByDay(*sharedOrEmpty(m_appServices.archiveProvider.value()));
    follow();
    // Shown again, the screen keeps what it showed until the days in view are read.
    if (!m_query || m_query->value())
        emit dataChanged();
}

void CalendarPageController::follow()
{
    if (!m_shown)
        return;
    if (!m_mainList) {
        m_query.reset();
        m_followed.reset();
        forgetTasks();
        return;
    }
    // One unbroken range covers the month and the selected day, with the end excluded. With March
    // shown and 10 May selected, it runs from 1 March to the later of 1 April and 11 May, so the
    // days between are read too.
    const QDate first = std::min(domain::firstOfMonth(m_month), m_selected);
    const QDate end = std::max(domain::nextMonth(m_month), m_selected.addDays(1));
    auto wanted = std::tuple(m_mainList->id, first, end);
    // Moving the selection within the shown month leaves the range as it was, so the running query
    // is kept.
    if (m_query && m_followed == wanted)
        return;
    // Tasks of another list must not linger. For a new range of the same list the old ones stay
    // until the first result arrives.
    if (m_followed && std::get<0>(*m_followed) != m_mainList->id)
        forgetTasks();
    m_followed = std::move(wanted);
    m_query = m_appServices.repositoryProvider.read().watchScheduledTasks(m_mainList->id, first.startOfDay(),
                                                                          end.startOfDay());
    // The tasks are taken in before the signal, since its receivers read cells() and the selected
    // day's lists straight away.
    connect(m_query.get(), &sql::LiveQueryBase::changed, this, [this] {
        takeTasks();
        emit dataChanged();
    });
    connect(m_query.get(), &sql::LiveQueryBase::failed, this, [this] {
        forgetTasks();
        emit dataChanged();
    });
}

void CalendarPageController::forgetTasks()
{
    // An empty set rather than null, because selectedOpen() and selectedDone() dereference m_tasks
    // without a test.
    m_tasks = std::make_shared<const repo::TaskRecords>();
    m_days = {};
    everyDayChanged();
}

// One new number stands for all days, so the entries of single days, all lower, can go. If the
// last revision was 7, every day now answers 8.
void CalendarPageController::everyDayChanged()
{
    m_everyDayRevision = ++m_revision;
    m_dayRevisions.clear();
}

void CalendarPageController::takeTasks()
{
    // Without a result yet, the tasks held so far stay in place.
    std::shared_ptr<const repo::TaskRecords> fresh = m_query->value().shared();
    if (!fresh)
        return;
    // A tick or a rename replaces tasks where they stand: only those move between days.
    if (const auto replaced = sql::replacedRows(m_tasks, fresh)) {
        m_days.replace(*m_tasks, *fresh, *replaced);
        m_placedTasks += qint64(replaced->size());
        const quint64 revision = ++m_revision;
        // Both the old and the new version count: a task moved from 3 to 5 May marks both days as
        // changed. Tasks without a date touch no day.
        for (const size_t at : *replaced)
            for (const db::Task* task : {&(*m_tasks)[at], &(*fresh)[at]})
                if (task->scheduledDate)
                    m_dayRevisions[domain::localDay(*task->scheduledDate)] = revision;
    } else {
        m_days = domain::TaskDays(*fresh);
        m_placedTasks += qint64(fresh->size());
        everyDayChanged();
    }
    // Comes last, because the branch for replaced rows still needs the old records to take tasks
    // off their former days.
    m_tasks = std::move(fresh);
}

// Blank cells are kept so that each day holds its place in the grid. Archived tasks count as done:
// 2 done and 3 archived give 5.
std::vector<CalendarCell> CalendarPageController::cells() const
{
    std::vector<CalendarCell> result;
    for (const std::optional<QDate>& day : domain::monthCells(m_month)) {
        if (day)
            result.push_back(
                {day, m_days.openCount(*day), m_days.doneCount(*day) + archivedOn(m_archived, *day)});
        else
            result.emplace_back();
    }
    return result;
}

// If the last full change was revision 4 and a tick on the selected day made 5, this gives 5,
// while untouched days still give 4.
quint64 CalendarPageController::selectedRevision() const
{
    const auto found = m_dayRevisions.find(m_selected);
    return found == m_dayRevisions.end() ? m_everyDayRevision : std::max(m_everyDayRevision, found->second);
}

std::vector<db::Task> CalendarPageController::selectedOpen() const
{
    return m_days.open(*m_tasks, m_selected);
}

std::vector<db::Task> CalendarPageController::selectedDone() const
{
    return m_days.done(*m_tasks, m_selected);
}

std::vector<db::ArchiveEntry> CalendarPageController::selectedArchived() const
{
    return onDay(m_archived, m_selected);
}

bool CalendarPageController::selectedIsEmpty() const
{
    return m_days.openCount(m_selected) == 0 && m_days.doneCount(m_selected) == 0 &&
           archivedOn(m_archived, m_selected) == 0;
}

// The selected day stays behind when the month moves, and follow() stretches the range to hold
// both.
void CalendarPageController::showPreviousMonth()
{
    m_month = domain::previousMonth(m_month);
    follow();
    emit viewChanged();
}

void CalendarPageController::showNextMonth()
{
    m_month = domain::nextMonth(m_month);
    follow();
    emit viewChanged();
}

void CalendarPageController::goToday()
{
    m_month = domain::firstOfMonth(today());
    m_selected = today();
    follow();
    emit viewChanged();
}

void CalendarPageController::selectDay(const QDate& day)
{
    m_selected = day;
    // Another day closes the add field, whereas goToday() and the month steps leave it as it is.
    m_adding = false;
    follow();
    emit viewChanged();
}

void CalendarPageController::toggleAdding()
{
    m_adding = !m_adding;
    emit viewChanged();
}

void CalendarPageController::closeAdding()
{
    if (!m_adding)
        return;
    m_adding = false;
    emit viewChanged();
}

QFuture<void> CalendarPageController::addTask(const QString& title)
{
    if (!m_mainList)
        return QtFuture::makeReadyFuture();
    repo::NewTask options;
    // The start of the selected day lies within the range that follow() asks for.
    options.scheduledDate = m_selected.startOfDay();
    // The list id, title and options are copied into the function, so the write does not depend on
    // this controller's later state. The created task is dropped from the future, which tells the
    // caller only how the write ended.
    return m_appServices
        .write([listId = m_mainList->id, title, options](repo::Repository& repository) {
            return repository.createTask(listId, title, options);
        })
        .then([](const db::Task&) {});
}

} // namespace tavrik::ui
