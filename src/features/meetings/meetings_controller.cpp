/*
 * Keeps the state behind the meetings list: the meetings last read, the search text, the project
 * and date filters and the groups toggled open. The setters change that state and emit changed,
 * upon which a view reads the results again. The results are not cached: shown applies the filters
 * and then the search on each call, and groups, emptyReason and subtitle build on it. Creating and
 * changing meetings goes through the application's write function, and the list follows when the
 * meetings provider reports a change.
 */
#include "features/meetings/meetings_controller.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "data/repository/repository.h"
#include "features/shared/day_labels.h"

#include <algorithm>
#include <iterator>

namespace tavrik::ui {

MeetingsController::MeetingsController(AppServices& appServices, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
{
    // Connected before the first read below, so a provider that gets its data later still reaches
    // readMeetings.
    connect(&appServices.meetingsProvider, &ProviderNotifier::changed, this,
            &MeetingsController::readMeetings);
    connect(&appServices.projectsProvider, &ProviderNotifier::changed, this, &MeetingsController::changed);
    // Reading starts the live query, so the project menu has its projects when first opened.
    appServices.projectsProvider.value();
    readMeetings();
}

void MeetingsController::readMeetings()
{
    const auto& value = m_appServices.meetingsProvider.value();
    // A provider without data gives an empty list, not the meetings read before.
    m_meetings = value.hasData() ? *value.data : std::vector<db::Note>{};
    emit changed();
}

std::vector<db::Note> MeetingsController::shown() const
{
    // The clock is read on each call, so a preset such as today moves on with the date at the next
    // read.
    const std::vector<db::Note> filtered = filterMeetings(
        m_meetings, m_projectFilter, meetingDateRange(m_preset, m_customRange, m_appServices.clock().now()));
    std::vector<db::Note> kept;
    std::copy_if(filtered.begin(), filtered.end(), std::back_inserter(kept),
                 [this](const db::Note& note) { return meetingMatches(note, m_query); });
    return kept;
}

std::vector<ShownMeetingGroup> MeetingsController::groups() const
{
    // A search or a project filter opens every group, so that matches are not hidden in closed
    // ones. m_toggled is left as it is and decides again once both are gone.
    const bool allOpen = !m_query.trimmed().isEmpty() || m_projectFilter;
    std::vector<ShownMeetingGroup> groups;
    for (MeetingGroup& group : groupMeetingsByProject(shown())) {
        // Meetings without a project use the empty key, the one toggleGroup gets for them. It is
        // taken before the group is moved away on the next line.
        const QString key = group.projectId.value_or(QString());
        groups.push_back({key, std::move(group), allOpen || m_toggled.contains(key)});
    }
    return groups;
}

MeetingsController::EmptyReason MeetingsController::emptyReason() const
{
    if (!shown().empty())
        return EmptyReason::none;
    // The search is named first: with both a query and a filter set, the reason given is the
    // search.
    if (!m_query.trimmed().isEmpty())
        return EmptyReason::search;
    return hasFilters() ? EmptyReason::filters : EmptyReason::noMeetings;
}

QString MeetingsController::subtitle(const AppLocalizations& l10n) const
{
    const int total = int(m_meetings.size());
    const int count = int(shown().size());
    // With 12 meetings of which 5 pass, the text is made from 5 and 12; when nothing is left out,
    // the total stands alone.
    return count == total ? l10n.meetingsCount(total) : l10n.meetingsShownOf(count, total);
}

void MeetingsController::toggleSearch()
{
    m_searchOpen = !m_searchOpen;
    // Closing the search also drops its text, or the list would stay narrowed by a query that is
    // no longer visible.
    if (!m_searchOpen)
        m_query.clear();
    emit changed();
}

void MeetingsController::setQuery(const QString& query)
{
    // Setting the same text again causes no redraw.
    if (query == m_query)
        return;
    m_query = query;
    emit changed();
}

void MeetingsController::setProjectFilter(const std::optional<QString>& filter)
{
    m_projectFilter = filter;
    emit changed();
}

void MeetingsController::setPreset(MeetingDatePreset preset)
{
    // A custom range needs its days, so it is set through setCustomRange and ignored here.
    if (preset == MeetingDatePreset::custom)
        return;
    m_preset = preset;
    emit changed();
}

void MeetingsController::setCustomRange(const DayRange& range)
{
    m_customRange = range;
    m_preset = MeetingDatePreset::custom;
    emit changed();
}

void MeetingsController::clearFilters()
{
    // The search text and the days last picked are kept; initialRange offers those days again the
    // next time.
    m_projectFilter.reset();
    m_preset = MeetingDatePreset::any;
    emit changed();
}

void MeetingsController::toggleGroup(const QString& key)
{
    // remove tells whether the key was in the set, so one lookup both closes an open group and
    // detects a closed one.
    if (!m_toggled.remove(key))
        m_toggled.insert(key);
    emit changed();
}

std::vector<db::Project> MeetingsController::offeredProjects() const
{
    const auto& value = m_appServices.projectsProvider.value();
    const std::vector<db::Project> projects = value.hasData() ? *value.data : std::vector<db::Project>{};
    std::vector<db::Project> offered;
    // Goes through all meetings read, not just those shown, so choosing a filter does not shrink
    // the menu. The order is that of first appearance, and ids that the projects list lacks are
    // skipped.
    for (const QString& id : meetingProjectIds(m_meetings)) {
        auto found =
            std::find_if(projects.begin(), projects.end(), [&](const db::Project& p) { return p.id == id; });
        if (found != projects.end())
            offered.push_back(*found);
    }
    return offered;
}

bool MeetingsController::anyWithoutProject() const
{
    return std::any_of(m_meetings.begin(), m_meetings.end(), [](const db::Note& n) { return !n.projectId; });
}

void MeetingsController::followProject(const QString& id)
{
    // Each id is connected once; a second connection would emit changed twice for one change.
    if (m_followed.contains(id))
        return;
    m_followed.insert(id);
    connect(&m_appServices.projectProvider(id), &ProviderNotifier::changed, this,
            &MeetingsController::changed);
}

std::optional<db::Project> MeetingsController::project(const QString& id)
{
    // Following comes before reading, so when the project is not there yet, its arrival emits
    // changed and the caller can ask again.
    followProject(id);
    const auto& value = m_appServices.projectProvider(id).value();
    // None stands both for a project not yet read and for one read but not found.
    return value.hasData() ? *value.data : std::nullopt;
}

QString MeetingsController::projectLabel(const AppLocalizations& l10n) const
{
    if (!m_projectFilter)
        return l10n.meetingsAllProjects();
    if (m_projectFilter->isEmpty())
        return l10n.meetingsNoProject();
    for (const db::Project& offered : offeredProjects())
        if (offered.id == *m_projectFilter)
            return offered.name;
    // Reached when the filter names a project that is not among the offered ones, for example
    // after its last meeting is gone; the filter itself stays set.
    return l10n.meetingsProject();
}

std::optional<QColor> MeetingsController::projectColor() const
{
    if (!m_projectFilter || m_projectFilter->isEmpty())
        return std::nullopt;
    for (const db::Project& offered : offeredProjects())
        if (offered.id == *m_projectFilter)
            return AppColors::fromHex(offered.color);
    return std::nullopt;
}

QString MeetingsController::presetLabel(const AppLocalizations& l10n, MeetingDatePreset preset)
{
    switch (preset) {
    case MeetingDatePreset::any:
        return l10n.meetingsAnyDate();
    case MeetingDatePreset::today:
        return l10n.meetingsToday();
    case MeetingDatePreset::last7:
        return l10n.meetingsLast7Days();
    case MeetingDatePreset::last30:
        return l10n.meetingsLast30Days();
    case MeetingDatePreset::thisMonth:
        return l10n.meetingsThisMonth();
    case MeetingDatePreset::custom:
        return l10n.meetingsCustomRange();
    }
    return {};
}

QString MeetingsController::dateLabel(const AppLocalizations& l10n, const QString& language) const
{
    // The custom preset without days falls back to its general name.
    if (m_preset != MeetingDatePreset::custom || !m_customRange)
        return presetLabel(l10n, m_preset);
    return l10n.meetingsRangeLabel(monthDayLabel(m_customRange->first, language),
                                   monthDayLabel(m_customRange->last, language));
}

DayRange MeetingsController::initialRange() const
{
    if (m_customRange)
        return *m_customRange;
    const QDate today = m_appServices.clock().now().date();
    // Both ends count, so going back 6 days gives seven: on the 12th the range is the 6th to the
    // 12th.
    return {today.addDays(-6), today};
}

QFuture<db::Note> MeetingsController::createMeeting()
{
    repo::NewNote options;
    options.kind = QStringLiteral("meeting");
    // The title is fixed in the current interface language and captured as text, so the write does
    // not need the localization.
    const QString title = m_appServices.localizationProvider.read().l10n().meetingsNew();
    return m_appServices.write(
        [title, options](repo::Repository& repository) { return repository.createNote(title, options); });
}

QFuture<void> MeetingsController::changeMeeting(AppServices& appServices, const QString& noteId,
                                                std::function<db::Note::Changes(const db::Note&)> changesOf)
{
    return appServices
        .write([noteId, changesOf = std::move(changesOf)](repo::Repository& repository) {
            // changesOf is run by the repository on the note it has stored, which lets callers
            // derive a value from the current one. The continuation then drops the returned note,
            // leaving callers a future that tells only of completion or failure.
            return repository.changeNoteWith(noteId, changesOf);
        })
        .then([](const db::Note&) {});
}

} // namespace tavrik::ui
