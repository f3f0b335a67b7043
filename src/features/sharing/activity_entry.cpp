/*
 * Maps a JSON activity entry to an icon outline and two lines of text. The operation and the
 * entity choose the outline and the verb, starting from a pencil and a general verb that stay for
 * an unknown entity; the names and the time are then filled into localized patterns.
 */
#include "features/sharing/activity_entry.h"

#include "features/people/people_shapes.h"
#include "features/shared/person_fields.h"
#include "features/shared/day_labels.h"
#include "l10n/gen/app_localizations.h"

#include <QDateTime>

namespace tavrik::ui {

namespace {

QString whenOf(const QString& at, const QString& language)
{
    const QDateTime moment = QDateTime::fromString(at, Qt::ISODateWithMs);
    if (!moment.isValid())
        return {};
    // Converted before the date is taken, as the day can differ: 23:30 UTC is 01:30 of the next
    // day at UTC+2.
    const QDateTime local = moment.toLocalTime();
    return monthDayLabel(local.date(), language) + QLatin1Char(' ') +
           local.time().toString(QStringLiteral("HH:mm"));
}

} // namespace

ActivityEntry describeSharedActivity(const Json& entry, const AppLocalizations& l10n, const QString& language)
{
    const QString entity = optionalText(entry, "entity").value_or(QString());
    const char* shape = peopleShape::pencil;
    QString verb = l10n.activityVerbOther();
    // Checked before the entity, so a deleted note gets the bin and not the lines. A missing op
    // does not equal "delete" and goes on to the entity.
    if (optionalText(entry, "op") == QStringLiteral("delete")) {
        shape = peopleShape::bin;
        verb = l10n.panelVerbDeleted();
    } else if (entity == u"task" || entity == u"projecttask") {
        shape = peopleShape::checkCircle;
        verb = l10n.panelVerbChanged();
    } else if (entity == u"note") {
        shape = peopleShape::lines;
        verb = l10n.activityVerbNote();
    } else if (entity == u"projectupdate") {
        shape = peopleShape::megaphone;
        verb = l10n.activityVerbUpdate();
    } else if (entity == u"tasklist") {
        shape = peopleShape::checklist;
        verb = l10n.activityVerbList();
    }
    return {shape,
            l10n.panelActivityWho(optionalText(entry, "actor_name").value_or(QStringLiteral("?")), verb),
            l10n.panelActivityWhat(optionalText(entry, "title").value_or(QString()),
                                   whenOf(optionalText(entry, "at").value_or(QString()), language))};
}

} // namespace tavrik::ui
