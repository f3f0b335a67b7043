/*
 * Decides which entries the project menu shows and what the simple ones do to a project.
 * projectMenuEntries runs through a fixed order and filters it by viewer role, ownership and
 * status. The key of an entry links it to projectAfter, which returns a changed copy and stores
 * nothing, so a key renamed in one function must be renamed in the other.
 */
#include "features/project_tasks/project_menu.h"

#include "features/project_tasks/projects_order.h"
#include "l10n/gen/app_localizations.h"

namespace tavrik::ui {

bool isViewerOf(const db::Project& project)
{
    return project.sharedRole && *project.sharedRole == u"viewer";
}

std::vector<ProjectMenuEntry> projectMenuEntries(const db::Project& project, const AppLocalizations& l10n)
{
    std::vector<ProjectMenuEntry> entries;
    const bool viewer = isViewerOf(project);
    const bool owner = ownsProject(project);
    const QString& status = project.status;
    const auto add = [&entries](bool shown, const char* key, const QString& text) {
        if (shown)
            entries.push_back({QString::fromLatin1(key), text});
    };
    add(owner, "share", l10n.projectShare());
    add(true, "activity", l10n.projectActivity());
    add(true, "copyid", l10n.projectCopyId());
    // The text names the target space, and any space other than "work" offers the move to work;
    // projectAfter makes the same test.
    add(!viewer, "space", project.space == u"work" ? l10n.projectMoveToPersonal() : l10n.projectMoveToWork());
    add(owner, "pin", isPinned(project) ? l10n.projectUnpin() : l10n.projectPinToTop());
    add(!viewer, "statuses", l10n.projectTaskStatuses());
    add(!viewer, "rename", l10n.projectRename());
    add(!viewer && status == u"not_started", "start", l10n.projectStart());
    add(!viewer && status == u"ongoing", "pause", l10n.projectPause());
    add(!viewer && status == u"paused", "resume", l10n.projectResume());
    // Stands beside "pause" on an ongoing project and beside "resume" on a paused one.
    add(!viewer && (status == u"ongoing" || status == u"paused"), "pause_until", l10n.projectPauseUntil());
    if (status == u"completed")
        add(!viewer, "reopen", l10n.projectReopen());
    else
        add(!viewer, "complete", l10n.projectMarkCompleted());
    add(!viewer, "delete", l10n.projectDelete());
    return entries;
}

std::optional<db::Project> projectAfter(const db::Project& project, const QString& key)
{
    if (key == u"space")
        return project.copyWith(
            {.space = project.space == u"work" ? QStringLiteral("personal") : QStringLiteral("work")});
    if (key == u"pin")
        return project.copyWith({.pinned = std::optional<bool>(!isPinned(project))});
    if (key == u"complete")
        return project.copyWith({.status = QStringLiteral("completed")});
    // The status before completion is not restored: a project paused and then completed reopens as
    // ongoing.
    if (key == u"start" || key == u"resume" || key == u"reopen")
        return project.copyWith({.status = QStringLiteral("ongoing")});
    if (key == u"pause")
        return project.copyWith({.status = QStringLiteral("paused")});
    return std::nullopt;
}

} // namespace tavrik::ui
