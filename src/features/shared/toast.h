#pragma once

#include "platform/timers.h"

#include <QFrame>

#include <chrono>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace tavrik::ui {

// The one transient message of a window, at its bottom edge, with at most one action. Showing a new
// one replaces the one shown before; it closes by itself after its duration or when its action runs.
class Toast final : public QFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDuration{4000};
    // A widget with this property set to true is kept clear: the message stands above it.
    static constexpr const char* keepClearProperty = "keepClearOfToast";

    struct Action {
        QString label;
        std::function<void()> run;
    };

    static Toast* show(QWidget* anyWidgetOfWindow, const QString& text, Action action = {},
                       std::chrono::milliseconds duration = defaultDuration, TimerFactory* timers = nullptr);
    // The message shown over the window of that widget, if any.
    static Toast* current(QWidget* anyWidgetOfWindow);

    QString text() const;
    QPushButton* actionButton() const { return m_action; }
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Toast(QWidget* host, const QString& text, Action action);
    void place();
    int bottomInset() const;

    QWidget* m_host;
    QLabel* m_text;
    QPushButton* m_action;
    std::function<void()> m_run;
    std::unique_ptr<Timer> m_timer;
    bool m_dismissed = false;
};

} // namespace tavrik::ui
