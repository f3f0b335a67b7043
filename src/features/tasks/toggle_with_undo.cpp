/*
 * Toggles a task through the write path and reports the outcome by callbacks. toggleWithUndo()
 * builds on toggleOrTellViewOnly() and adds its offer only after the write has succeeded.
 * AppServices is captured by pointer and must outlive the pending futures.
 */
#include "features/tasks/toggle_with_undo.h"

#include "core/app_services.h"
#include "data/repository/repository.h"
#include "data/repository/write_access.h"

namespace tavrik::ui {

QFuture<void> toggleOrTellViewOnly(AppServices& appServices, QObject* context, const db::Task& task,
                                   TellRefusal tell)
{
    AppServices* container = &appServices;
    return appServices.write([task](repo::Repository& r) { return r.toggleTask(task); })
        .onFailed(context, [container, tell](const repo::ViewOnlyError& refused) {
            // Throwing again keeps the future failed. Otherwise it would count as a success, and
            // toggleWithUndo() would offer to undo a tick that never happened.
            tell(container->localizationProvider.read().l10n().taskViewOnly());
            throw refused;
        });
}

QFuture<void> toggleWithUndo(AppServices& appServices, QObject* context, const db::Task& before,
                             OfferUndo offer)
{
    AppServices* container = &appServices;
    return toggleOrTellViewOnly(appServices, context, before,
                                [offer](const QString& message) { offer(message, {}); })
        .then(context, [container, before, offer] {
            if (before.done)
                return;
            // The undo toggles from the state after the tick, so the copy is marked done; its
            // focus is still the one from before.
            db::Task reopen = before;
            reopen.done = true;
            offer(container->localizationProvider.read().l10n().taskDone(), [container, reopen] {
                container->write([reopen](repo::Repository& r) {
                    QFuture<void> reopened = r.toggleTask(reopen);
                    // The tick ended the task's focus: taking it back brings the ongoing task back too.
                    return reopen.focused == true ? r.setFocus(reopen) : reopened;
                });
            });
        });
}

} // namespace tavrik::ui
