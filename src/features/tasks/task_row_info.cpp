/*
 * Turns a stored task into what its row shows: its kind, its flags, the days it was carried over
 * and its badges in display order. describeTaskRow() does this from the task and the given
 * sources, using the other functions here to read the text fields that hold lists. Those readers
 * answer malformed content with a fallback or an empty list, so a damaged field costs a badge and
 * not the row.
 */
#include "features/tasks/task_row_info.h"

#include "core/theme/app_colors.h"
#include "data/domain/briefing_data.h"
#include "data/repository/task_operations.h"
#include "l10n/gen/app_localizations.h"

#include <nlohmann/json.hpp>

namespace tavrik::ui {

namespace {

// The order decides: a task with a project id counts as a project update even if it also carries a
// reference.
TaskKind kindOf(const db::Task& task)
{
    if (task.projectId)
        return TaskKind::projectUpdate;
    if (task.refProjectTaskId || task.refTaskId)
        return TaskKind::todayReference;
    return TaskKind::plain;
}

// A type not named here gets the text label.
QString typeLabel(const QString& type, const AppLocalizations& l10n)
{
    if (type == u"voice")
        return l10n.taskBadgeVoice();
    if (type == u"image")
        return l10n.taskBadgeImage();
    if (type == u"video")
        return l10n.taskBadgeVideo();
    return l10n.taskBadgeText();
}

std::optional<QString> tagName(const std::vector<db::Tag>& tags, const QString& id)
{
    for (const db::Tag& tag : tags)
        if (tag.id == id)
            return tag.name;
    return std::nullopt;
}

} // namespace

// A parse failure counts as having no tags, so one damaged task cannot stop the others from being
// described.
QStringList readableTagIdsOf(const db::Task& task)
{
    // Most tasks carry no tag; a long list need not parse each empty list.
    if (task.tagIds == u"[]")
        return {};
    try {
        return repo::TaskOperations::tagIdsOf(task);
    } catch (const std::exception&) {
        return {};
    }
}

// An array wins over the single assignee even when it yields no names: "[]" gives an empty list.
// Text that is blank, unreadable or not an array falls back to the single one. Blank and
// non-string elements are skipped.
QStringList assigneeNamesOf(const db::Task& task)
{
    if (task.assignees && !task.assignees->trimmed().isEmpty()) {
        // The false turns exceptions off: bad JSON gives a discarded value, which is_array() then
        // rejects.
        const auto parsed = nlohmann::json::parse(task.assignees->toStdString(), nullptr, false);
        if (parsed.is_array()) {
            QStringList names;
            for (const auto& element : parsed)
                if (element.is_string()) {
                    const QString name = QString::fromStdString(element.get<std::string>());
                    if (!name.trimmed().isEmpty())
                        names << name;
                }
            return names;
        }
    }
    const QString single = task.assignee.value_or(QString()).trimmed();
    return single.isEmpty() ? QStringList{} : QStringList{single};
}

// tagIds lets a caller that has already parsed the ids pass them in; when null they are read from
// the task.
TaskRowInfo describeTaskRow(const db::Task& task, const TaskRowSources& sources, const AppLocalizations& l10n,
                            const QStringList* tagIds)
{
    const AppPalette& colors = AppColors::current();
    const auto neutral = [&](const QString& text) { return TaskBadge{text, colors.fill, colors.neutral700}; };
    const auto accented = [&](const QString& text) {
        return TaskBadge{text, colors.accent100, colors.accent700};
    };

    TaskRowInfo info;
    info.task = task;
    info.kind = kindOf(task);
    info.readOnly = sources.readOnly;
    info.inGroup = sources.inGroup;
    info.compact = sources.compact;
    info.carryDays = task.done ? 0 : domain::BriefingData::carryDays(task, sources.today);
    info.checklist = sources.checklists.value(task.id);
    info.hasPlayButton = !sources.compact && task.type == u"voice" && task.mediaId.has_value();
    // A compact row ends here without badges, but its kind, carry days and checklist are already
    // set.
    if (sources.compact)
        return info;

    // Days 0 and 1 show nothing, day 2 a neutral badge, day 3 and later a red one.
    if (info.carryDays > 1) {
        TaskBadge carry = info.carryDays < 3 ? neutral(l10n.taskCarryDay(info.carryDays))
                                             : TaskBadge{l10n.taskCarryDay(info.carryDays),
                                                         QColor(0xFF, 0xCD, 0xD2), QColor(0xD3, 0x2F, 0x2F)};
        carry.isCarry = true;
        info.badges.push_back(carry);
    }
    if (task.type != u"text")
        info.badges.push_back(neutral(typeLabel(task.type, l10n)));
    // One badge even when both conditions hold.
    if (task.isRecurring || task.originTaskId)
        info.badges.push_back(accented(l10n.taskBadgeRecurring()));
    if (task.projectId)
        info.badges.push_back(accented(l10n.taskBadgeProject()));
    // Left out inside a group. Without a lookup, or when it finds no name, the general project
    // label is used.
    if (info.kind == TaskKind::todayReference && !sources.inGroup && task.refProjectId) {
        const auto name = sources.projectName ? sources.projectName(*task.refProjectId) : std::nullopt;
        info.badges.push_back(accented(name.value_or(l10n.taskBadgeProject())));
    }
    if (task.source && !task.source->isEmpty())
        info.badges.push_back(neutral(l10n.taskBadgeFrom(*task.source)));
    for (const QString& name : assigneeNamesOf(task))
        info.badges.push_back(accented(QLatin1Char('@') + name));
    // Badges follow the order of the ids; an id with no matching tag is passed over.
    for (const QString& id : tagIds ? *tagIds : readableTagIdsOf(task))
        if (const auto name = tagName(sources.tags, id))
            info.badges.push_back(TaskBadge{*name, colors.fill, colors.neutral500});
    return info;
}

} // namespace tavrik::ui
