#pragma once

#include "overlay/overlay_panel.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::overlay {

class Bubble;
class FloatingWindow;

// The page of the floating window: the bubble while collapsed, the panel of today's list while
// expanded. It signs in with the stored tokens, and every "refresh" passed to the window reloads the
// settings and reads the rows again, which the panel shows in place. It also tells when the sign-in it
// started with is over: the main window signed out, or signed in as someone else.
class OverlayRoot final : public QWidget {
    Q_OBJECT
public:
    OverlayRoot(AppServices& appServices, FloatingWindow& window, QWidget* parent = nullptr);
    ~OverlayRoot() override;

    // Makes the window the panel's size and fixed, shows the panel and runs the start work.
    void expand();
    // Shows the bubble and makes the window the bubble's size and draggable again.
    void collapse();

    // Looks whether the store still belongs to the sign-in this page holds; tells sessionEnded once, after
    // its container has stopped writing and syncing, when it does not.
    void checkSession();

    bool expanded() const { return m_expanded; }
    Bubble* bubble() const { return m_bubble; }
    // None while collapsed.
    OverlayPanel* panel() const { return m_panel; }

signals:
    void sessionEnded();

private:
    void onData(const QString& data);
    void judgeSession(const std::optional<QString>& session);
    void endSession();
    void showPanel();
    void dropPanel();

    AppServices& m_appServices;
    FloatingWindow& m_window;
    QStackedLayout* m_stack;
    Bubble* m_bubble;
    QPointer<OverlayPanel> m_panel;
    // What wraps the panel; replaced with it.
    QPointer<QWidget> m_panelFrame;
    bool m_expanded = false;
    // The store's sign-in mark when this page read its tokens; none in a store that never had one.
    std::optional<QString> m_session;
    bool m_sessionKnown = false;
    bool m_sessionRead = false;
    bool m_checkWaiting = false;
    bool m_startWaiting = false;
    bool m_sessionEnded = false;
};

} // namespace tavrik::overlay
