#pragma once

#include <QFuture>
#include <QStringList>

#include <functional>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The steps of the main window's start-up, in the order they run.
struct StartSteps {
    std::function<QFuture<void>()> loadTokens;
    // The first statement of the store: it opens the file.
    std::function<QFuture<void>()> loadSettings;
    // Once the settings are read, while the keyring still answers: what the first screen shows. Ends once
    // its rows are asked for, so that they are read while the root view is made.
    std::function<QFuture<void>()> readFirstScreen;
    // Once the store is open, not waited for: removes what earlier runs left behind.
    std::function<void()> tidyUp;
    std::function<bool()> hasRefreshToken;
    std::function<void(bool loggedIn)> setLoggedIn;
    std::function<void(bool autostart)> runRootView;
};

StartSteps startStepsOf(AppServices& appServices, std::function<void(bool autostart)> runRootView);

// Tokens and settings, read at once (and the first screen's data after the settings), then, once the
// first screen's rows are asked for, the sign-in flag and the root view. A failure of the tokens or the
// settings ends the start before the root view; it reaches the returned future.
QFuture<void> startMainWindow(const StartSteps& steps, const QStringList& arguments);

} // namespace tavrik::ui
