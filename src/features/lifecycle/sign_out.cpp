/*
 * Signs the user out through a fixed sequence of steps and asks first when unsent changes would be
 * lost. signOutAsking counts those changes and goes either straight to signOutLogged or through a
 * message box whose confirm button leads there. signOut calls the two closing steps directly, then
 * chains logout, clearAll and setSignedOut on the steps' context, and reports the outcome through
 * one promise.
 */
#include "features/lifecycle/sign_out.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "data/sync/kept_changes.h"
#include "platform/continue_on.h"

#include <QDebug>
#include <QMessageBox>
#include <QPointer>
#include <QPromise>
#include <QPushButton>

#include <memory>

namespace tavrik::ui {

SignOutSteps signOutSteps(AppServices& appServices)
{
    // The steps hold this bare pointer, and it is also their context, so the services must stay
    // alive while the steps are in use.
    AppServices* p = &appServices;
    return SignOutSteps{
        .closeAccount = [p] { p->closeAccount(); },
        .closeAllStickies = [p] { p->closeAllStickies(); },
        .logout = [p] { return p->apiClientProvider.read().logout(); },
        .clearAll = [p] { return sync::clearForSignOut(p->databaseProvider.read()); },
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
    try {
        // Only closeAccount may be left empty; the other functions are called without a check and
        // must be set.
        if (steps.closeAccount)
            steps.closeAccount();
        steps.closeAllStickies();
    } catch (...) {
        // A throw from either closing step ends the sequence before logout, with the token pair
        // and the store not yet touched by it.
        failed(std::current_exception());
        return promise->future();
    }
    // Shared by both outcomes of logout. The signed-in state is dropped only after the store has
    // been emptied: if clearAll fails, setSignedOut is not called and the returned future carries
    // the error.
    const auto clearAndEnd = [steps, promise, failed] {
        continueOn(
            steps.context, steps.clearAll(),
            [steps, promise] {
                steps.setSignedOut();
                promise->finish();
            },
            failed);
    };
    continueOn(steps.context, steps.logout(), clearAndEnd, [clearAndEnd](const std::exception_ptr& error) {
        // Secure storage that cannot delete the pair does not keep the user signed in: the
        // emptied store says the sign-in is over, to the other windows and to the next start.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            qDebug().noquote() << "sign-out: the stored sign-in stays:" << failure.what();
        } catch (...) {
            qDebug().noquote() << "sign-out: the stored sign-in stays";
        }
        clearAndEnd();
    });
    return promise->future();
}

namespace {

void signOutLogged(AppServices& appServices)
{
    // The callers do not wait for this sign-out, so its failure is written out here.
    signOut(signOutSteps(appServices)).onFailed(&appServices, [](const std::exception& error) {
        qDebug().noquote() << "sign-out:" << error.what();
    });
}

void askBeforeDiscarding(QWidget* parent, AppServices& appServices, int unsent)
{
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    // The box belongs to the window and not to the widget that asked, so it stays open if that
    // widget, being a child of the window, is deleted meanwhile.
    auto* box = new QMessageBox(QMessageBox::NoIcon, l10n.menuSignOut(), QString(), QMessageBox::NoButton,
                                parent->window());
    box->setObjectName(QStringLiteral("signOutUnsentConfirm"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setText(l10n.signOutUnsentQuestion(unsent));
    box->addButton(l10n.cancel(), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(l10n.menuSignOut(), QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("signOutUnsentConfirmButton"));
    // open() returns at once and the click comes later, when the services may be gone; the guarded
    // pointer then reads as null and nothing is done.
    QPointer<AppServices> container(&appServices);
    // Only the confirm button starts the sign-out. Other ways of answering just close the box,
    // which deletes itself.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [container, confirm](QAbstractButton* button) {
        if (container && button == confirm)
            signOutLogged(*container);
    });
    box->open();
}

} // namespace

void signOutAsking(QWidget* parent, AppServices& appServices)
{
    // The count arrives later, when parent may already have been deleted; the guarded pointer
    // keeps the question from being opened over it.
    QPointer<QWidget> anchor(parent);
    AppServices* p = &appServices;
    // Text still waiting for its autosave is an unsent change too, and is counted with the others.
    appServices.savePendingEdits();
    continueOn(
        &appServices, sync::keptChanges(appServices.databaseProvider.read()),
        [anchor, p](const sync::KeptChanges& kept) {
            if (kept.count == 0 || !anchor)
                return signOutLogged(*p);
            askBeforeDiscarding(anchor, *p, kept.count);
        },
        // An unreadable queue is no reason to keep the user signed in.
        [p](const std::exception_ptr&) { signOutLogged(*p); });
}

} // namespace tavrik::ui
