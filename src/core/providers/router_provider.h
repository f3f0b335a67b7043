#pragma once

#include "core/providers/provider.h"
#include "core/routing/router.h"

#include <QPointer>

namespace tavrik::ui {

// The route table of the window, made at its first read and rebuilt on every change of the sign-in flag
// after that, so that signing in or out always starts from a fresh page stack. The old router is dropped
// once control returns to the event loop, since the change may come from one of its own pages.
class RouterProvider final : public ProviderNotifier {
    Q_OBJECT
public:
    using Maker = std::function<Router*(bool loggedIn)>;

    RouterProvider(StateProvider<bool>& loggedIn, Maker maker);
    ~RouterProvider() override;

    Router& read();

private:
    void rebuild();

    StateProvider<bool>& m_loggedIn;
    Maker m_maker;
    QPointer<Router> m_router;
};

} // namespace tavrik::ui
