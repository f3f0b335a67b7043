#pragma once

#include "features/voice/hold_banner.h"
#include "features/voice/voice_target.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

class QAbstractButton;

namespace tavrik {
class AppServices;
class Timer;
} // namespace tavrik

namespace tavrik::ui {

class VoiceCaptureSession;

// Lets a long press on a microphone button record without opening anything first: a banner shows the
// time while the button is held, sliding left past the line discards, and the release hands the
// capture to the voice sheet. A tap keeps the button's own meaning. Without a target it does nothing.
class HoldToRecord final : public QObject {
    Q_OBJECT
public:
    // Left of this many logical pixels from where the hold began, a release discards.
    static constexpr int cancelOffset = -80;
    // How long dictation may still deliver words after it was stopped.
    static constexpr std::chrono::milliseconds lateWordsWait{300};

    HoldToRecord(AppServices& appServices, QAbstractButton* button, std::optional<VoiceTarget> target = {});
    ~HoldToRecord() override;

    void setTarget(std::optional<VoiceTarget> target) { m_target = std::move(target); }
    const std::optional<VoiceTarget>& target() const { return m_target; }
    bool isRecording() const;
    HoldBanner* banner() const { return m_banner; }

    // The steps of the gesture; the button's mouse events call them.
    void begin();
    void move(qreal offset);
    void end();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ends a hold whose release will never come, as a release there would.
    void letGo();
    void captureStarted();
    void finishDictation();
    void setBanner(HoldBannerState state);
    void removeBanner();
    void toast(const QString& text);

    AppServices& m_appServices;
    QPointer<QAbstractButton> m_button;
    std::optional<VoiceTarget> m_target;
    std::unique_ptr<VoiceCaptureSession> m_session;
    std::unique_ptr<Timer> m_pressTimer;
    std::unique_ptr<Timer> m_lateWords;
    QPointer<HoldBanner> m_banner;
    HoldBannerState m_state;
    QString m_words;
    QPoint m_origin;
    bool m_pressed = false;
    bool m_longPress = false;
    bool m_releasedWhileBeginning = false;
};

} // namespace tavrik::ui
