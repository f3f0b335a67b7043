#pragma once

#include "features/meetings/meeting_filters.h"

#include <QColor>
#include <QFuture>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace tavrik {
class AppLocalizations;
class AppServices;
} // namespace tavrik

namespace tavrik::ui {

// A group as the list shows it: its key (the project id, or the empty text without a project) and
// whether its meetings show.
struct ShownMeetingGroup {
    QString key;
    MeetingGroup group;
    bool open = false;
};

// What the meetings screen shows and what its controls do, without widgets: the meetings of the
// active space, the search, the project and date filters and the open groups. The state lasts as long
// as the controller; nothing of it is stored.
class MeetingsController final : public QObject {
    Q_OBJECT
public:
    enum class EmptyReason { none, search, filters, noMeetings };

    explicit MeetingsController(AppServices& appServices, QObject* parent = nullptr);

    // Every meeting of the space; empty while it loads or when the query failed.
    const std::vector<db::Note>& meetings() const { return m_meetings; }
    std::vector<db::Note> shown() const;
    std::vector<ShownMeetingGroup> groups() const;
    EmptyReason emptyReason() const;
    QString subtitle(const AppLocalizations& l10n) const;

    bool isSearchOpen() const { return m_searchOpen; }
    const QString& query() const { return m_query; }
    void toggleSearch();
    void setQuery(const QString& query);

    const std::optional<QString>& projectFilter() const { return m_projectFilter; }
    // None removes the filter.
    void setProjectFilter(const std::optional<QString>& filter);
    MeetingDatePreset preset() const { return m_preset; }
    const std::optional<DayRange>& customRange() const { return m_customRange; }
    // Any preset but custom, which takes a range through setCustomRange.
    void setPreset(MeetingDatePreset preset);
    void setCustomRange(const DayRange& range);
    bool hasFilters() const { return m_projectFilter || m_preset != MeetingDatePreset::any; }
    // Keeps the custom range for the next time.
    void clearFilters();
    void toggleGroup(const QString& key);

    // The space's projects that have meetings, in the order the meetings first name them.
    std::vector<db::Project> offeredProjects() const;
    bool anyWithoutProject() const;
    // The project of that id, as far as the store knows it.
    std::optional<db::Project> project(const QString& id);
    QString projectLabel(const AppLocalizations& l10n) const;
    // The chosen project's colour while one is chosen.
    std::optional<QColor> projectColor() const;
    QString dateLabel(const AppLocalizations& l10n, const QString& language) const;
    static QString presetLabel(const AppLocalizations& l10n, MeetingDatePreset preset);
    // What the range picker starts from: the custom range, else the last seven days.
    DayRange initialRange() const;
    // A new untitled meeting of the active space.
    QFuture<db::Note> createMeeting();
    // For the header of a meeting's page: writes the changes that changesOf gives for the note as stored
    // when the write runs.
    static QFuture<void> changeMeeting(AppServices& appServices, const QString& noteId,
                                       std::function<db::Note::Changes(const db::Note&)> changesOf);

signals:
    void changed();

private:
    void readMeetings();
    void followProject(const QString& id);

    AppServices& m_appServices;
    std::vector<db::Note> m_meetings;
    bool m_searchOpen = false;
    QString m_query;
    std::optional<QString> m_projectFilter;
    MeetingDatePreset m_preset = MeetingDatePreset::any;
    std::optional<DayRange> m_customRange;
    QSet<QString> m_toggled;
    QSet<QString> m_followed;
};

} // namespace tavrik::ui
