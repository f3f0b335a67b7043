#pragma once

#include "features/share_intake/share_arguments.h"
#include "features/share_intake/share_payload.h"

#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// Where shared content enters the application: one callback that takes it, and one that says which
// named files were not taken.
class ShareIntentListener final {
public:
    using Callback = std::function<void(const SharePayload& payload)>;
    using RefusedCallback = std::function<void(const std::vector<RefusedShare>& refused)>;

    explicit ShareIntentListener(Callback onShared, RefusedCallback onRefused = {});

    void deliver(const SharePayload& payload) const;
    // The content that a start's arguments (without the program's name) share, when there is any, and
    // the files they name that are not taken, when there are any.
    void deliverArguments(const QStringList& arguments) const;

private:
    Callback m_onShared;
    RefusedCallback m_onRefused;
};

// Pushes "/share" with the payload when the user is signed in; does nothing when signed out.
ShareIntentListener::Callback openShareScreen(AppServices& appServices);
// Says in a toast over the window which files were not taken and why, signed in or not.
ShareIntentListener::RefusedCallback sayNotShared(AppServices& appServices, std::function<QWidget*()> window);

} // namespace tavrik::ui
