#include "core/providers/router_provider.h"

namespace tavrik::ui {

RouterProvider::RouterProvider(StateProvider<bool>& loggedIn, Maker maker)
    : m_loggedIn(loggedIn)
    , m_maker(std::move(maker))
{
    connect(&loggedIn, &ProviderNotifier::changed, this, &RouterProvider::rebuild);
}

RouterProvider::~RouterProvider()
{
    if (m_router && !m_router->parent())
        delete m_router;
}

Router& RouterProvider::read()
{
    if (!m_router)
        m_router = m_maker(m_loggedIn.value());
    return *m_router;
}

void RouterProvider::rebuild()
{
    // Never read, none is made: a window that shows no routed page (the bubble, a sticky note) builds no
    // home page on its sign-in.
    if (m_router) {
        m_router->hide();
        m_router->deleteLater();
        m_router = m_maker(m_loggedIn.value());
    }
    emit changed();
}

} // namespace tavrik::ui
