#pragma once

#include "features/sync/sync_banner_content.h"

#include <QColor>
#include <QWidget>

#include <chrono>
#include <memory>

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace tavrik {
class Timer;
class TimerFactory;
} // namespace tavrik

namespace tavrik::sync {
class SyncService;
}

namespace tavrik::ui {

class Localization;
class ProgressCircle;

// The strip above a screen's content that reports push conflicts or rows that pulls set aside ("OK"), a
// sign-in that secure storage could not keep ("Retry" writes it again), the offline state, a server that
// took too long, an error answer of the server, a full disk, a sync error, an incomplete run or recordings
// still waiting for upload ("Retry");
// it takes no room otherwise. After the sync's "Retry" it shows the sync running until the run is over,
// and at least long enough to be seen, before it shows how the run ended.
class SyncBanner final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds retryShownAtLeast{800};
    static constexpr std::chrono::milliseconds fadeDuration{200};

    SyncBanner(sync::SyncService& service, Localization& localization, QWidget* parent = nullptr,
               TimerFactory* timers = nullptr);
    ~SyncBanner() override;

    QString text() const;
    QString buttonText() const;
    bool isRetrying() const { return m_retrying; }
    // The colour the background shows, or fades to.
    QColor background() const { return m_target; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void act();
    void retry();
    void endRetry();
    void setBackground(const QColor& color, bool fade);
    void mirrorMargins();

    sync::SyncService& m_service;
    Localization& m_localization;
    QLabel* m_icon;
    ProgressCircle* m_progress;
    QLabel* m_text;
    QPushButton* m_button;
    QVariantAnimation* m_fade;
    std::unique_ptr<Timer> m_retryTimer;
    QColor m_background;
    QColor m_target;
    SyncBannerContent::Action m_action = SyncBannerContent::Action::retry;
    bool m_retrying = false;
    bool m_retryRunning = false;
    bool m_retryShownLongEnough = false;
};

} // namespace tavrik::ui
