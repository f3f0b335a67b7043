#include "features/share_intake/share_intent_listener.h"

#include "features/share_intake/share_arguments.h"
#include "providers.h"

namespace tavrik::ui {

ShareIntentListener::ShareIntentListener(Callback onShared)
    : m_onShared(std::move(onShared))
{
}

void ShareIntentListener::deliver(const SharePayload& payload) const
{
    m_onShared(payload);
}

void ShareIntentListener::deliverArguments(const QStringList& arguments) const
{
    if (const std::optional<SharePayload> payload = sharePayloadFromArguments(arguments))
        deliver(*payload);
}

ShareIntentListener::Callback openShareScreen(Providers& providers)
{
    return [&providers](const SharePayload& payload) {
        if (!providers.loggedInProvider.value())
            return;
        providers.routerProvider.read().push(QStringLiteral("/share"), QVariant::fromValue(payload));
    };
}

} // namespace tavrik::ui
