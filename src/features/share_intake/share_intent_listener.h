#pragma once

#include "features/share_intake/share_payload.h"

#include <QStringList>

#include <functional>

namespace tavrik {
class Providers;
}

namespace tavrik::ui {

// Where shared content enters the application: one callback that takes it.
class ShareIntentListener final {
public:
    using Callback = std::function<void(const SharePayload& payload)>;

    explicit ShareIntentListener(Callback onShared);

    void deliver(const SharePayload& payload) const;
    // The content that a start's arguments (without the program's name) share, when there is any.
    void deliverArguments(const QStringList& arguments) const;

private:
    Callback m_onShared;
};

// Pushes "/share" with the payload when the user is signed in; does nothing when signed out.
ShareIntentListener::Callback openShareScreen(Providers& providers);

} // namespace tavrik::ui
