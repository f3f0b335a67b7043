#include "features/voice/hold_to_record.h"

#include "features/voice/voice_capture_start.h"

#include "features/shared/toast.h"
#include "features/voice/device_stt.h"
#include "features/voice/voice_recorder.h"
#include "features/voice/voice_sheet.h"
#include "l10n/gen/app_localizations.h"
#include "platform/continue_on.h"
#include "providers.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace tavrik::ui {

HoldToRecord::HoldToRecord(Providers& providers, QAbstractButton* button, std::optional<VoiceTarget> target)
    : QObject(button)
    , m_providers(providers)
    , m_button(button)
    , m_target(std::move(target))
    , m_pressTimer(providers.timers().create())
{
    button->installEventFilter(this);
}

HoldToRecord::~HoldToRecord()
{
    if (m_tick)
        m_tick->stop();
    if (m_lateWords)
        m_lateWords->stop();
    m_pressTimer->stop();
    delete m_banner;
    if (m_recorder)
        m_recorder->dispose();
}

bool HoldToRecord::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_button || !m_target)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton || !m_button->isEnabled())
            break;
        m_pressed = true;
        m_longPress = false;
        m_origin = press->globalPosition().toPoint();
        const int delay = QGuiApplication::styleHints()->mousePressAndHoldInterval();
        m_pressTimer->start(std::chrono::milliseconds(delay), [this] {
            if (!m_pressed)
                return;
            m_longPress = true;
            begin();
        });
        break;
    }
    case QEvent::MouseMove:
        if (m_longPress) {
            auto* moved = static_cast<QMouseEvent*>(event);
            move(moved->globalPosition().x() - m_origin.x());
            // The release went elsewhere, to a window that took the pointer meanwhile.
            if (!(moved->buttons() & Qt::LeftButton))
                letGo();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        m_pressed = false;
        m_pressTimer->stop();
        if (m_longPress) {
            // The hold has ended; the release must not also count as a tap.
            m_longPress = false;
            m_button->setDown(false);
            end();
            return true;
        }
        break;
    case QEvent::Hide:
    case QEvent::UngrabMouse:
        letGo();
        break;
    case QEvent::WindowDeactivate:
        // Another window took the focus: no release will come. Only the window hears of the change of
        // activation; its widgets are told that it was deactivated.
        letGo();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void HoldToRecord::letGo()
{
    m_pressed = false;
    m_pressTimer->stop();
    if (!m_longPress)
        return;
    m_longPress = false;
    m_button->setDown(false);
    end();
}

void HoldToRecord::begin()
{
    if (!m_target || m_recording || m_beginning)
        return;
    m_beginning = true;
    m_releasedWhileBeginning = false;
    if (!m_recorder)
        m_recorder = m_providers.makeVoiceRecorder();
    const auto failed = [this](std::exception_ptr) { m_beginning = false; };
    const bool onDevice = dictatesOnDevice(m_providers.settings);
    if (onDevice && !m_dictation)
        m_dictation = m_providers.makeDeviceStt();
    m_words.clear();
    QPointer<HoldToRecord> self(this);
    auto onWords = [self](const QString& words) {
        if (self)
            self->m_words = words;
    };
    startVoiceCapture(
        this, *m_recorder, m_dictation.get(), onDevice, onWords,
        [this](VoiceCaptureStart how) {
            if (const auto refusal = refusalOf(how, m_providers.localizationProvider.read().l10n())) {
                m_beginning = false;
                toast(*refusal);
                return;
            }
            m_dictating = how == VoiceCaptureStart::dictating;
            captureStarted();
        },
        failed);
}

void HoldToRecord::captureStarted()
{
    m_beginning = false;
    m_recording = true;
    if (m_releasedWhileBeginning) {
        // The button was let go before the capture could start: as short a hold as any.
        end();
        return;
    }
    setBanner(HoldBannerState{});
    m_tick = m_providers.timers().create();
    m_tick->setRepeating(true);
    m_tick->start(std::chrono::seconds(1), [this] {
        HoldBannerState next = m_state;
        ++next.seconds;
        setBanner(next);
    });
}

void HoldToRecord::move(qreal offset)
{
    if (!m_recording)
        return;
    HoldBannerState next = m_state;
    next.cancelling = offset < cancelOffset;
    if (next != m_state)
        setBanner(next);
}

void HoldToRecord::end()
{
    if (!m_recording) {
        if (m_beginning)
            m_releasedWhileBeginning = true;
        return;
    }
    m_recording = false;
    if (m_tick)
        m_tick->stop();
    const HoldBannerState last = m_state;
    removeBanner();
    if (last.cancelling || last.seconds == 0) {
        discard();
        if (!last.cancelling)
            toast(m_providers.localizationProvider.read().l10n().voiceHoldLonger());
        return;
    }
    if (m_dictating)
        finishDictation();
    else
        finishRecording();
}

void HoldToRecord::discard()
{
    if (m_dictating)
        m_dictation->cancel();
    else
        m_recorder->cancel();
}

void HoldToRecord::finishDictation()
{
    m_dictation->stop();
    m_lateWords = m_providers.timers().create();
    m_lateWords->start(lateWordsWait, [this] {
        const QString words = m_words.trimmed();
        if (!m_button || !m_target)
            return;
        if (words.isEmpty()) {
            toast(m_providers.localizationProvider.read().l10n().voiceNothingRecognised());
            return;
        }
        showTranscriptSheet(m_button, m_providers, *m_target, words);
    });
}

void HoldToRecord::finishRecording()
{
    continueOn(
        this, m_recorder->stop(),
        [this](const std::optional<VoiceRecording>& recording) {
            if (recording && m_button && m_target)
                showAudioImportSheet(m_button, m_providers, *m_target, recording->path, true);
        },
        [](std::exception_ptr) {});
}

void HoldToRecord::setBanner(HoldBannerState state)
{
    m_state = state;
    if (!m_button)
        return;
    if (!m_banner) {
        m_banner = new HoldBanner(m_button->window());
        m_banner->show();
    }
    const AppLocalizations& l10n = m_providers.localizationProvider.read().l10n();
    QString hint = m_dictating ? l10n.voiceBannerListening() : l10n.voiceBannerRecording();
    if (state.cancelling)
        hint = l10n.voiceReleaseToDiscard();
    m_banner->setState(state, hint);
}

void HoldToRecord::removeBanner()
{
    // Gone later: a hold can end while Qt walks the window's widgets, the banner among them.
    if (m_banner) {
        m_banner->hide();
        m_banner->deleteLater();
    }
    m_banner = nullptr;
    m_state = HoldBannerState{};
}

void HoldToRecord::toast(const QString& text)
{
    if (m_button)
        Toast::show(m_button, text, {}, Toast::defaultDuration, &m_providers.timers());
}

} // namespace tavrik::ui
