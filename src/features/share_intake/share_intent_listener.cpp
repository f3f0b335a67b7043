/*
 * Hands shared content and refused files to two callbacks, and makes the callbacks that open the
 * share screen and show a toast. deliverArguments reads a start's arguments twice, once for a
 * payload and once for refusals, and passes on each only when there is something to tell. The
 * callbacks made here keep a reference to AppServices, which must outlive them.
 */
#include "features/share_intake/share_intent_listener.h"

#include "core/app_services.h"
#include "features/share_intake/share_arguments.h"
#include "features/shared/toast.h"

namespace tavrik::ui {

namespace {

// Long enough to read the names of the files.
constexpr std::chrono::milliseconds notSharedShown{8000};

} // namespace

ShareIntentListener::ShareIntentListener(Callback onShared, RefusedCallback onRefused)
    : m_onShared(std::move(onShared))
    , m_onRefused(std::move(onRefused))
{
}

void ShareIntentListener::deliver(const SharePayload& payload) const
{
    m_onShared(payload);
}

void ShareIntentListener::deliverArguments(const QStringList& arguments) const
{
    // One start can lead to both calls: the content that is taken goes first, then the report of
    // the rest.
    if (const std::optional<SharePayload> payload = sharePayloadFromArguments(arguments))
        deliver(*payload);
    if (!m_onRefused)
        return;
    if (const std::vector<RefusedShare> refused = refusedShares(arguments); !refused.empty())
        m_onRefused(refused);
}

ShareIntentListener::Callback openShareScreen(AppServices& appServices)
{
    return [&appServices](const SharePayload& payload) {
        if (!appServices.loggedInProvider.value())
            return;
        appServices.routerProvider.read().push(QStringLiteral("/share"), QVariant::fromValue(payload));
    };
}

ShareIntentListener::RefusedCallback sayNotShared(AppServices& appServices, std::function<QWidget*()> window)
{
    return [&appServices, window = std::move(window)](const std::vector<RefusedShare>& refused) {
        // The window is looked up at each report, not when the callback is made, and a null one
        // drops the report.
        QWidget* shown = window();
        if (!shown)
            return;
        Toast::show(shown, notSharedMessage(refused, appServices.localizationProvider.read().l10n()), {},
                    notSharedShown, &appServices.timers());
    };
}

} // namespace tavrik::ui
