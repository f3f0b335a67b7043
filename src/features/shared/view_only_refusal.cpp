/*
 * Turns a refused write into a message and shows it as a toast. The message depends on the
 * refusal's entity; the exception_ptr forms first find out whether the failure is such a refusal
 * at all. tellingViewOnly() hangs the same toast on a future and passes the failure on.
 */
#include "features/shared/view_only_refusal.h"

#include "core/app_services.h"
#include "data/repository/write_access.h"
#include "features/shared/toast.h"
#include "l10n/gen/app_localizations.h"

#include <QPointer>

namespace tavrik::ui {

QString viewOnlyMessage(const repo::ViewOnlyError& refusal, const AppLocalizations& l10n)
{
    const QString& entity = refusal.entity();
    if (entity == repo::entity::task || entity == repo::entity::taskList)
        return l10n.listViewOnly();
    if (entity == repo::entity::project || entity == repo::entity::projectTask ||
        entity == repo::entity::projectUpdate || entity == repo::entity::note)
        return l10n.projectViewOnly();
    // A checklist item or an attachment, whose task may sit in a list or a project.
    return l10n.taskViewOnly();
}

std::optional<QString> viewOnlyMessage(const std::exception_ptr& failure, const AppLocalizations& l10n)
{
    try {
        // Rethrowing a null pointer is undefined, so without a failure the result is none.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const repo::ViewOnlyError& refusal) {
        return viewOnlyMessage(refusal, l10n);
    } catch (...) {
    }
    return std::nullopt;
}

void tellViewOnly(QWidget* context, AppServices& appServices, const repo::ViewOnlyError& refusal)
{
    if (context)
        Toast::show(context, viewOnlyMessage(refusal, appServices.localizationProvider.read().l10n()), {},
                    Toast::defaultDuration, &appServices.timers());
}

bool tellIfViewOnly(QWidget* context, AppServices& appServices, const std::exception_ptr& failure)
{
    const std::optional<QString> message =
        viewOnlyMessage(failure, appServices.localizationProvider.read().l10n());
    if (message && context)
        Toast::show(context, *message, {}, Toast::defaultDuration, &appServices.timers());
    // True even when the context is null and no toast was shown, as the failure was still a
    // view-only refusal.
    return message.has_value();
}

QFuture<void> tellingViewOnly(QFuture<void> change, QWidget* context, AppServices& appServices)
{
    // The widget may be destroyed before the change finishes; the pointer is null then and
    // tellViewOnly() shows nothing.
    QPointer<QWidget> caller(context);
    AppServices* container = &appServices;
    // The context is appServices and not the widget, since a destroyed context would cancel the
    // returned future. Other exception types skip this handler and stay in the future.
    return change.onFailed(&appServices, [caller, container](const repo::ViewOnlyError& refusal) {
        tellViewOnly(caller, *container, refusal);
        throw refusal;
    });
}

} // namespace tavrik::ui
