/*
 * Runs sign-out as a chain of steps supplied as functions, with one promise reporting the outcome.
 * The signed-out state is set last, after the local data has been cleared.
 */
#include "features/shell/sign_out.h"

#include "platform/continue_on.h"
#include "providers.h"

#include <QPromise>

#include <memory>

namespace tavrik::ui {

SignOutSteps signOutSteps(Providers& providers)
{
    // The steps hold this pointer, so the Providers must outlive them.
    Providers* p = &providers;
    return SignOutSteps{
        .closeAllStickies = [p] { p->closeAllStickies(); },
        .logout = [p] { return p->apiClientProvider.read().logout(); },
        .clearAll = [p] { return p->databaseProvider.read().clearAll(); },
        .setSignedOut = [p] { p->loggedInProvider.set(false); },
        .context = p,
    };
}

QFuture<void> signOut(const SignOutSteps& steps)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto failed = [promise](const std::exception_ptr& error) {
        promise->setException(error);
        promise->finish();
    };
    // This step runs synchronously; catching here turns its exception into a failed future instead
    // of a throw at the caller.
    try {
        steps.closeAllStickies();
    } catch (...) {
        failed(std::current_exception());
        return promise->future();
    }
    continueOn(
        steps.context, steps.logout(),
        [steps, promise, failed] {
            // Clearing starts only after logout has succeeded.
            continueOn(
                steps.context, steps.clearAll(),
                [steps, promise] {
                    steps.setSignedOut();
                    promise->finish();
                },
                failed);
        },
        failed);
    return promise->future();
}

} // namespace tavrik::ui
