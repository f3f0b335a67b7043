/*
 * Turns one JSON activity item into the two lines of text and the kind that picks its icon. The
 * entity and operation decide the kind, the kind decides the verb, and the localized templates
 * join the verb with the actor and the title with the local time.
 */
#include "features/task_screen/activity_item.h"

#include "features/shared/day_labels.h"
#include "l10n/gen/app_localizations.h"

#include <QDateTime>

namespace tavrik::ui {

namespace {

bool isText(const Json& item, const char* key)
{
    // The order matters: the key is looked up only on an object and read only once it is known to
    // exist.
    return item.is_object() && item.contains(key) && item[key].is_string();
}

// The order of the tests sets the priority. Deleting a comment counts as deleted, not commented,
// and creating a subtask counts as checklist, not created. An unknown entity or operation ends as
// changed.
ActivityKind kindOf(const QString& entity, const QString& op)
{
    if (op == QLatin1String("delete"))
        return ActivityKind::deleted;
    if (entity == QLatin1String("taskcomment"))
        return ActivityKind::commented;
    if (entity == QLatin1String("subtask"))
        return ActivityKind::checklist;
    if (entity == QLatin1String("attachment"))
        return ActivityKind::attachment;
    if (op == QLatin1String("create"))
        return ActivityKind::created;
    return ActivityKind::changed;
}

QString verbOf(ActivityKind kind, const AppLocalizations& l10n)
{
    switch (kind) {
    case ActivityKind::deleted:
        return l10n.panelVerbDeleted();
    case ActivityKind::commented:
        return l10n.panelVerbCommented();
    case ActivityKind::checklist:
        return l10n.panelVerbChecklist();
    case ActivityKind::attachment:
        return l10n.panelVerbAttachment();
    case ActivityKind::created:
        return l10n.panelVerbCreated();
    case ActivityKind::changed:
        break;
    }
    return l10n.panelVerbChanged();
}

QString whenOf(const QString& at, const QString& language)
{
    const QDateTime moment = QDateTime::fromString(at, Qt::ISODateWithMs);
    if (!moment.isValid())
        return {};
    // Converted before the date is taken, as the day can shift too: 22:30 UTC is 00:30 on the next
    // day at UTC+2.
    const QDateTime local = moment.toLocalTime();
    return monthDayLabel(local.date(), language) + QLatin1Char(' ') +
           local.time().toString(QStringLiteral("HH:mm"));
}

} // namespace

ActivityLine describeActivity(const Json& item, const AppLocalizations& l10n, const QString& language)
{
    ActivityLine line;
    line.kind = kindOf(textField(item, "entity"), textField(item, "op"));
    // The "?" stands in only for a missing or wrong-typed name; an empty text is passed on as it
    // is.
    const QString actor = isText(item, "actor_name") ? textField(item, "actor_name") : QStringLiteral("?");
    line.who = l10n.panelActivityWho(actor, verbOf(line.kind, l10n));
    line.what = l10n.panelActivityWhat(textField(item, "title"), whenOf(textField(item, "at"), language));
    return line;
}

} // namespace tavrik::ui
