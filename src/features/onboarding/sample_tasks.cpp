/*
 * Adds a list of titles as tasks to the main list of the active space, one after another. The
 * space is looked up first, then its main list, and then createFrom() calls itself from the
 * continuation of each created task. A shared record holds what these steps need, together with
 * the promise behind the returned future. An exception at any step stops the chain and reaches the
 * caller through that future.
 */
#include "features/onboarding/sample_tasks.h"

#include "data/repository/repository.h"
#include "data/repository/repository_support.h"
#include "platform/continue_on.h"

#include <QPromise>

#include <memory>

namespace tavrik::ui {

namespace {

struct SampleRun {
    // Held by reference, so the repository must outlive the run.
    repo::Repository& repository;
    QString listId;
    // Filled before the first lookup and passed unchanged for every title.
    repo::NewTask options;
    QStringList titles;
    std::function<void()> scheduleSync;
    QObject* context;
    QPromise<void> promise;
};

void fail(const std::shared_ptr<SampleRun>& run, const std::exception_ptr& error)
{
    run->promise.setException(error);
    run->promise.finish();
}

// The next task is requested only once the one before it is stored, which keeps the order of the
// titles. With three titles, indexes 0 to 2 create tasks and index 3 ends the run.
void createFrom(const std::shared_ptr<SampleRun>& run, int index)
{
    if (index >= run->titles.size()) {
        // Asked for once, after the last task, and before the future completes.
        run->scheduleSync();
        run->promise.finish();
        return;
    }
    continueOn(
        run->context, run->repository.createTask(run->listId, run->titles.at(index), run->options),
        [run, index](const db::Task&) { createFrom(run, index + 1); },
        [run](const std::exception_ptr& error) { fail(run, error); });
}

} // namespace

QFuture<void> createSampleTasks(repo::Repository& repository, const Clock& clock, const QStringList& titles,
                                std::function<void()> scheduleSync, QObject* context)
{
    // The values are matched to the fields by position, so a change in the order of the fields
    // must be made here too.
    auto run = std::make_shared<SampleRun>(
        SampleRun{repository, {}, {}, titles, std::move(scheduleSync), context, {}});
    run->promise.start();
    // Today as a calendar date, the form every dated task has, so the samples show in Today before
    // and after the first sync.
    run->options.scheduledDate = repo::dateOnly(clock.now());
    continueOn(
        context, repository.activeSpace(),
        [run](const QString& space) {
            continueOn(
                run->context, run->repository.mainListFor(space),
                [run](const std::optional<db::TaskList>& mainList) {
                    if (!mainList) {
                        // Having no main list is a normal end, not an error, and no sync is
                        // scheduled.
                        run->promise.finish();
                        return;
                    }
                    run->listId = mainList->id;
                    createFrom(run, 0);
                },
                [run](const std::exception_ptr& error) { fail(run, error); });
        },
        [run](const std::exception_ptr& error) { fail(run, error); });
    return run->promise.future();
}

} // namespace tavrik::ui
