#pragma once

#include <QFuture>
#include <QObject>

#include <functional>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The steps of signing out, each awaited before the next.
struct SignOutSteps {
    // Writes, syncs and the account's cached server data end before anything is emptied.
    std::function<void()> closeAccount;
    // "session_lost" to the other windows, so every sticky note closes.
    std::function<void()> closeAllStickies;
    // Forgets the token pair and its secure-storage entries; the server is not called. A failure to
    // delete the entries does not stop the sign-out.
    std::function<QFuture<void>()> logout;
    // Every row of every table, the queue and the key-value entries included; the store is then marked
    // signed out.
    std::function<QFuture<void>()> clearAll;
    std::function<void()> setSignedOut;
    QObject* context = nullptr;
};

SignOutSteps signOutSteps(AppServices& appServices);

// Not guarded: a failing step but logout ends the sequence there, and the returned future fails with it.
QFuture<void> signOut(const SignOutSteps& steps);

// The sign-out of the drawer and the menu. Changes not yet sent are discarded with the store, so with
// any queued the user is asked first over parent's window; cancelling keeps everything as it was.
void signOutAsking(QWidget* parent, AppServices& appServices);

} // namespace tavrik::ui
