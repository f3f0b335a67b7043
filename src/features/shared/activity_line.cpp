/*
 * Turns one JSON entry of an activity feed into two display strings and a kind. The entity and op
 * fields choose the kind by the rules of the given feed, the kind chooses the verb, and the verb
 * joins the actor's name in the first string. The title and the local time make up the second.
 */
#include "features/shared/activity_line.h"

#include "features/shared/day_labels.h"
#include "features/shared/person_fields.h"
#include "l10n/gen/app_localizations.h"

#include <QDateTime>

namespace tavrik::ui {

namespace {

ActivityKind taskActivityKind(const QString& entity, const QString& op)
{
    // Tested before the entity, so a deleted comment reads as deleted and not as commented.
    if (op == u"delete")
        return ActivityKind::deleted;
    if (entity == u"taskcomment")
        return ActivityKind::commented;
    if (entity == u"subtask")
        return ActivityKind::changedChecklist;
    if (entity == u"attachment")
        return ActivityKind::changedAttachment;
    // Reached once the parts of a task are ruled out: creating a subtask has already returned
    // changedChecklist, so it does not read as a created task.
    if (op == u"create")
        return ActivityKind::createdTask;
    return ActivityKind::changedTask;
}

ActivityKind sharedActivityKind(const QString& entity, const QString& op)
{
    if (op == u"delete")
        return ActivityKind::deleted;
    // Both entity names give the same kind, and the op no longer matters past the delete test: a
    // newly created task reads as changed in this feed.
    if (entity == u"task" || entity == u"projecttask")
        return ActivityKind::changedTask;
    if (entity == u"note")
        return ActivityKind::changedNote;
    if (entity == u"projectupdate")
        return ActivityKind::postedUpdate;
    if (entity == u"tasklist")
        return ActivityKind::changedList;
    return ActivityKind::madeChange;
}

QString verbOf(ActivityKind kind, const AppLocalizations& l10n)
{
    // Without a default label, compilers that check enum switches can point out a kind added later
    // but not handled here.
    switch (kind) {
    case ActivityKind::deleted:
        return l10n.panelVerbDeleted();
    case ActivityKind::commented:
        return l10n.panelVerbCommented();
    case ActivityKind::changedChecklist:
        return l10n.panelVerbChecklist();
    case ActivityKind::changedAttachment:
        return l10n.panelVerbAttachment();
    case ActivityKind::createdTask:
        return l10n.panelVerbCreated();
    case ActivityKind::changedTask:
        return l10n.panelVerbChanged();
    case ActivityKind::changedNote:
        return l10n.activityVerbNote();
    case ActivityKind::postedUpdate:
        return l10n.activityVerbUpdate();
    case ActivityKind::changedList:
        return l10n.activityVerbList();
    case ActivityKind::madeChange:
        break;
    }
    return l10n.activityVerbOther();
}

QString activityMoment(const QString& at, const QString& language)
{
    const QDateTime moment = QDateTime::fromString(at, Qt::ISODateWithMs);
    if (!moment.isValid())
        return {};
    // The date and the time must both come from the converted value: 23:30 UTC is 01:30 on the
    // next day at UTC+2, so a date taken from the unconverted moment would be a day behind.
    const QDateTime local = moment.toLocalTime();
    return monthDayLabel(local.date(), language) + QLatin1Char(' ') +
           local.time().toString(QStringLiteral("HH:mm"));
}

} // namespace

ActivityLine describeActivity(const Json& entry, ActivityFeed feed, const AppLocalizations& l10n,
                              const QString& language)
{
    const QString entity = textField(entry, "entity");
    const QString op = textField(entry, "op");
    ActivityLine line;
    line.kind = feed == ActivityFeed::task ? taskActivityKind(entity, op) : sharedActivityKind(entity, op);
    // verbOf reads line.kind, so the kind has to be set before this.
    line.who = l10n.panelActivityWho(optionalText(entry, "actor_name").value_or(QStringLiteral("?")),
                                     verbOf(line.kind, l10n));
    line.what =
        l10n.panelActivityWhat(textField(entry, "title"), activityMoment(textField(entry, "at"), language));
    return line;
}

} // namespace tavrik::ui
