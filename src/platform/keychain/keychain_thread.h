#pragma once

#include <functional>

namespace tavrik::keychain {

// Runs work on the keyring's own thread, started on first use and stopped with the application. A read
// from the keyring takes several trips over the session bus: on a thread of its own they neither wait for
// the interface thread's turns nor for its event loop to start.
void onKeychainThread(std::function<void()> work);

} // namespace tavrik::keychain
