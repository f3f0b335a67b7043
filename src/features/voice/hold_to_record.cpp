/*
 * Turns a long press on a button into a voice recording or dictation. The press starts a timer,
 * its end begins the capture session, moving sideways switches between keeping and discarding, and
 * letting go ends the hold. The session's signals drive the rest: the banner appears and counts, a
 * saved recording opens the import sheet, and a failure becomes a toast. m_pressed covers the time
 * from the press on, while m_longPress is set only once the timer has fired.
 */
#include "features/voice/hold_to_record.h"

#include "core/app_services.h"
#include "features/shared/toast.h"
#include "features/voice/voice_capture_session.h"
#include "features/voice/voice_sheet.h"
#include "l10n/gen/app_localizations.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace tavrik::ui {

HoldToRecord::HoldToRecord(AppServices& appServices, QAbstractButton* button,
                           std::optional<VoiceTarget> target)
    : QObject(button)
    , m_appServices(appServices)
    , m_button(button)
    , m_target(std::move(target))
    , m_session(std::make_unique<VoiceCaptureSession>(appServices))
    , m_pressTimer(appServices.timers().create())
{
    button->installEventFilter(this);
    connect(m_session.get(), &VoiceCaptureSession::started, this, &HoldToRecord::captureStarted);
    // Starts from a copy of m_state so that the cancelling flag survives each tick.
    connect(m_session.get(), &VoiceCaptureSession::ticked, this, [this] {
        HoldBannerState next = m_state;
        next.seconds = m_session->seconds();
        setBanner(next);
    });
    connect(m_session.get(), &VoiceCaptureSession::wordsHeard, this,
            [this](const QString& words) { m_words = words; });
    connect(m_session.get(), &VoiceCaptureSession::recorded, this, [this](const VoiceRecording& recording) {
        if (m_button && m_target)
            showAudioImportSheet(m_button, m_appServices, *m_target, recording.path, true);
    });
    // Refused, not started, cut off while held or not saved: the hold ends and the toast says why.
    connect(m_session.get(), &VoiceCaptureSession::failed, this, [this](const QString& reason) {
        removeBanner();
        toast(reason);
    });
}

HoldToRecord::~HoldToRecord()
{
    // The callbacks of both timers use this object, so they are stopped before it goes. The banner
    // is a child of the window, not of this object, and has to be deleted here.
    if (m_lateWords)
        m_lateWords->stop();
    m_pressTimer->stop();
    delete m_banner;
}

bool HoldToRecord::isRecording() const
{
    return m_session->state() == VoiceCaptureSession::State::capturing;
}

bool HoldToRecord::eventFilter(QObject* watched, QEvent* event)
{
    // Without a target the button behaves as an ordinary one.
    if (watched != m_button || !m_target)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton || !m_button->isEnabled())
            break;
        m_pressed = true;
        m_longPress = false;
        // Kept in global coordinates, like the moves compared with it, so the distance does not
        // depend on where the button is.
        m_origin = press->globalPosition().toPoint();
        const int delay = QGuiApplication::styleHints()->mousePressAndHoldInterval();
        m_pressTimer->start(std::chrono::milliseconds(delay), [this] {
            if (!m_pressed)
                return;
            m_longPress = true;
            begin();
        });
        // The press still reaches the button, so a release before the delay is a normal click.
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
            // The button saw the press but will not see this release, so it has to be raised by
            // hand.
            m_button->setDown(false);
            end();
            return true;
        }
        break;
    case QEvent::Hide:
    // The grab also ends after a normal release; letGo then finds m_longPress already cleared and
    // does not end the hold twice.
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
    // Let go before the delay had passed: stopping the timer was enough, as no capture was begun.
    if (!m_longPress)
        return;
    m_longPress = false;
    m_button->setDown(false);
    end();
}

void HoldToRecord::begin()
{
    // A session still busy with an earlier capture is left alone, and this hold records nothing.
    if (!m_target || m_session->state() != VoiceCaptureSession::State::idle)
        return;
    m_releasedWhileBeginning = false;
    m_words.clear();
    m_session->start();
}

void HoldToRecord::captureStarted()
{
    if (m_releasedWhileBeginning) {
        // The button was let go before the capture could start: as short a hold as any.
        end();
        return;
    }
    setBanner(HoldBannerState{});
}

void HoldToRecord::move(qreal offset)
{
    if (!isRecording())
        return;
    HoldBannerState next = m_state;
    // The offset is negative to the left of the press. Going back over the limit clears the flag,
    // so a discard can be undone until the release.
    next.cancelling = offset < cancelOffset;
    if (next != m_state)
        setBanner(next);
}

void HoldToRecord::end()
{
    // There is nothing to stop yet, so the release is only noted and the check below returns. When
    // the session reports its start, captureStarted calls this again; m_state then still has 0
    // seconds, so the capture is cancelled and the toast asks for a longer hold.
    if (m_session->state() == VoiceCaptureSession::State::starting)
        m_releasedWhileBeginning = true;
    if (!isRecording())
        return;
    // Copied first, because removeBanner resets m_state.
    const HoldBannerState last = m_state;
    removeBanner();
    // Less than one counted second is too short to keep. A deliberate discard is silent; only the
    // short hold is explained.
    if (last.cancelling || last.seconds == 0) {
        m_session->cancel();
        if (!last.cancelling)
            toast(m_appServices.localizationProvider.read().l10n().voiceHoldLonger());
        return;
    }
    if (m_session->dictating())
        finishDictation();
    else
        m_session->stop();
}

void HoldToRecord::finishDictation()
{
    m_session->stop();
    m_lateWords = m_appServices.timers().create();
    // Words may still arrive after the stop, and wordsHeard keeps replacing m_words meanwhile.
    // They are therefore read when the wait is over, not now.
    m_lateWords->start(lateWordsWait, [this] {
        const QString words = m_words.trimmed();
        // The button may have gone during the wait, and the sheet and the toast both need it.
        if (!m_button || !m_target)
            return;
        if (words.isEmpty()) {
            toast(m_appServices.localizationProvider.read().l10n().voiceNothingRecognised());
            return;
        }
        showTranscriptSheet(m_button, m_appServices, *m_target, words);
    });
}

void HoldToRecord::setBanner(HoldBannerState state)
{
    m_state = state;
    if (!m_button)
        return;
    // Made at the first state to show; removeBanner clears the pointer, so the next hold gets a
    // new one.
    if (!m_banner) {
        m_banner = new HoldBanner(m_button->window());
        m_banner->show();
    }
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    QString hint = m_session->dictating() ? l10n.voiceBannerListening() : l10n.voiceBannerRecording();
    // While cancelling, what a release would do matters more than the kind of capture.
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
    // Cleared at once, though the widget is deleted later, so that a new hold cannot reuse the old
    // banner.
    m_banner = nullptr;
    m_state = HoldBannerState{};
}

void HoldToRecord::toast(const QString& text)
{
    if (m_button)
        Toast::show(m_button, text, {}, Toast::defaultDuration, &m_appServices.timers());
}

} // namespace tavrik::ui
