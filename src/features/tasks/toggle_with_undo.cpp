#include "features/tasks/toggle_with_undo.h"

#include "data/repository/write_access.h"
#include "providers.h"

namespace tavrik::ui {

QFuture<void> toggleWithUndo(Providers& providers, QObject* context, const db::Task& before, OfferUndo offer)
{
    Providers* container = &providers;
    QFuture<void> toggled =
        providers.write([before](repo::Repository& r) { return r.toggleTask(before); })
            .then(context, [container, before, offer] {
                if (before.done)
                    return;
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
    return toggled.onFailed(context, [container, offer](const repo::ViewOnlyError& refused) {
        offer(container->localizationProvider.read().l10n().taskViewOnly(), {});
        throw refused;
    });
}

} // namespace tavrik::ui
