#pragma once

#include <QFuture>
#include <QObject>

#include <functional>

namespace tavrik {
class Providers;
}

namespace tavrik::ui {

// The four steps of signing out, each awaited before the next.
struct SignOutSteps {
    // "session_lost" to the other windows, so every sticky note closes.
    std::function<void()> closeAllStickies;
    // Forgets the token pair and its secure-storage entries; the server is not called.
    std::function<QFuture<void>()> logout;
    // Every row of every table, the queue and the key-value entries included.
    std::function<QFuture<void>()> clearAll;
    std::function<void()> setSignedOut;
    QObject* context = nullptr;
};

SignOutSteps signOutSteps(Providers& providers);

// Not guarded: a failing step ends the sequence there, and the returned future fails with it.
QFuture<void> signOut(const SignOutSteps& steps);

} // namespace tavrik::ui
