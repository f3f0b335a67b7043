#include "features/calendar/calendar_page_controller.h"

#include "core/app_services.h"
#include "data/repository/repository.h"

namespace tavrik::ui {

namespace {

template <class T>
T dataOrEmpty(const AsyncValue<T>& value)
{
    return value.hasData() && !value.loading ? *value.data : T{};
}

// The provider's own result, not a copy: every task of the store is a large value.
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

} // namespace

CalendarPageController::CalendarPageController(AppServices& providers, QObject* parent)
    : QObject(parent)
    , m_providers(providers)
    , m_month(domain::firstOfMonth(today()))
    , m_selected(today())
{
    for (ProviderNotifier* source : std::initializer_list<ProviderNotifier*>{
             &providers.datedTasksProvider, &providers.archiveProvider, &providers.mainListProvider})
        connect(source, &ProviderNotifier::changed, this, &CalendarPageController::reload);
    reload();
}

QDate CalendarPageController::today() const
{
    return m_providers.clock().now().toLocalTime().date();
}

void CalendarPageController::reload()
{
    m_mainList = dataOrEmpty(m_providers.mainListProvider.value());
    const auto tasks = sharedOrEmpty(m_providers.datedTasksProvider.value());
    const auto entries = sharedOrEmpty(m_providers.archiveProvider.value());
    m_buckets =
        domain::bucketByDay(*tasks, *entries, m_mainList ? std::optional(m_mainList->id) : std::nullopt);
    emit dataChanged();
}

std::vector<CalendarCell> CalendarPageController::cells() const
{
    std::vector<CalendarCell> result;
    for (const std::optional<QDate>& day : domain::monthCells(m_month)) {
        if (day)
            result.push_back({day, m_buckets.openCount(*day), m_buckets.doneCount(*day)});
        else
            result.emplace_back();
    }
    return result;
}

std::vector<db::Task> CalendarPageController::selectedOpen() const
{
    return onDay(m_buckets.open, m_selected);
}

std::vector<db::Task> CalendarPageController::selectedDone() const
{
    return onDay(m_buckets.done, m_selected);
}

std::vector<db::ArchiveEntry> CalendarPageController::selectedArchived() const
{
    return onDay(m_buckets.archived, m_selected);
}

bool CalendarPageController::selectedIsEmpty() const
{
    return m_buckets.openCount(m_selected) == 0 && m_buckets.doneCount(m_selected) == 0;
}

void CalendarPageController::showPreviousMonth()
{
    m_month = domain::previousMonth(m_month);
    emit viewChanged();
}

void CalendarPageController::showNextMonth()
{
    m_month = domain::nextMonth(m_month);
    emit viewChanged();
}

void CalendarPageController::goToday()
{
    m_month = domain::firstOfMonth(today());
    m_selected = today();
    emit viewChanged();
}

void CalendarPageController::selectDay(const QDate& day)
{
    m_selected = day;
    m_adding = false;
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
    options.scheduledDate = m_selected.startOfDay();
    return m_providers
        .write([listId = m_mainList->id, title, options](repo::Repository& repository) {
            return repository.createTask(listId, title, options);
        })
        .then([](const db::Task&) {});
}

} // namespace tavrik::ui
