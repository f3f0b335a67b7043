/*
 * Puts an item on Today or takes it off, depending on whether a reference to it is found there.
 * The lookup, the write and the toast are chained as futures. The chain is tied to the services
 * and not to the widget, so the change goes through even if the widget is closed meanwhile.
 */
#include "features/today/today_actions.h"

#include "core/app_services.h"
#include "data/repository/repository.h"
#include "features/shared/toast.h"
#include "features/shared/view_only_refusal.h"

#include <QDebug>
#include <QPointer>

namespace tavrik::ui {

namespace {

QFuture<void> actionDone()
{
    return QtFuture::makeReadyFuture();
}

} // namespace

QFuture<void> toggleOnToday(QWidget* context, AppServices& appServices,
                            const std::optional<db::ProjectTask>& projectTask,
                            const std::optional<db::Task>& task)
{
    if (!projectTask && !task)
        return actionDone();
    // When both are given, the project task wins, here and in the write below.
    const QString itemId = projectTask ? projectTask->id : task->id;
    QPointer<QWidget> caller(context);
    AppServices* container = &appServices;
    QFuture<void> change =
        appServices.repositoryProvider.read()
            .todayRefFor(itemId)
            .then(&appServices,
                  [caller, container, itemId, projectTask, task](const std::optional<db::Task>& reference) {
                      // Both branches return a future of their own, which unwrap() flattens, so
                      // the result finishes only after the write.
                      if (reference)
                          return container->write(
                              [itemId](repo::Repository& r) { return r.removeFromToday(itemId); });
                      return container
                          ->write([projectTask, task](repo::Repository& r) {
                              return projectTask ? r.putProjectTaskOnToday(*projectTask)
                                                 : r.putListTaskOnToday(*task);
                          })
                          .then(container, [caller, container](const db::Task&) {
                              // The widget may be gone by now; the item is then added without a
                              // toast.
                              if (caller)
                                  Toast::show(caller,
                                              container->localizationProvider.read().l10n().todayAdded(), {},
                                              Toast::defaultDuration, &container->timers());
                          });
                  })
            .unwrap();
    // View-only refusals are handled first. An exception that remains is logged and ends here, so
    // the returned future finishes normally.
    return tellingViewOnly(std::move(change), context, appServices)
        .onFailed(&appServices, [](const std::exception& error) {
            qDebug().noquote() << "today: not changed:" << error.what();
        });
}

} // namespace tavrik::ui
