/*
 * Runs one capture at a time through idle, starting, capturing and, for recordings, finishing.
 * start() waits for the microphone permission, then either startDictation() or the recorder leads
 * to begin(), which starts the one-second tick. stop() finishes a recording asynchronously into
 * recorded(), while a dictation goes straight back to idle because its words have already gone out
 * through wordsHeard(). Failures of starting, recording or finishing meet in fail(), which returns
 * to idle before it emits failed(), so a new start() is possible from there.
 */
#include "features/voice/voice_capture_session.h"

#include "core/app_services.h"
#include "data/domain/settings.h"
#include "features/voice/device_stt.h"
#include "l10n/gen/app_localizations.h"
#include "platform/continue_on.h"
#include "platform/error_text.h"

#include <QPointer>

namespace tavrik::ui {

bool dictatesOnDevice(const domain::Settings& settings)
{
    return settings.speechEngine() == domain::SpeechEngine::device;
}

VoiceCaptureSession::VoiceCaptureSession(AppServices& appServices, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
{
}

VoiceCaptureSession::~VoiceCaptureSession()
{
    if (m_tick)
        m_tick->stop();
    // The recorder's own destructor does not delete a file; dispose() is what removes one still
    // being written or finished.
    if (m_recorder)
        m_recorder->dispose();
}

VoiceRecorder& VoiceCaptureSession::recorder()
{
    // Made at the first capture: a view may hold a session that never records.
    if (!m_recorder) {
        m_recorder = m_appServices.makeVoiceRecorder();
        // Limited to a running recording: when one is interrupted while finishing, stop() receives
        // no recording and reports that itself, so the view is not told twice.
        connect(m_recorder.get(), &VoiceRecorder::interrupted, this, [this] {
            if (m_state == State::capturing && !m_dictating)
                fail(texts().voiceRecordingInterrupted());
        });
    }
    return *m_recorder;
}

void VoiceCaptureSession::start()
{
    if (m_state != State::idle)
        return;
    // Set before the permission is answered, so a second press in the meantime falls out at the
    // check above.
    m_state = State::starting;
    // Read once here: a setting changed while the permission is pending applies to the next
    // capture.
    const bool onDevice = dictatesOnDevice(m_appServices.settings);
    const auto failed = [this](std::exception_ptr error) { couldNotStart(error); };
    continueOn(
        this, recorder().hasPermission(),
        [this, onDevice, failed](bool permitted) {
            if (!permitted)
                return fail(texts().voiceMicDenied());
            if (onDevice)
                return startDictation();
            continueOn(
                this, recorder().start(), [this] { begin(false); }, failed);
        },
        failed);
}

void VoiceCaptureSession::startDictation()
{
    if (!m_dictation)
        m_dictation = m_appServices.makeDeviceStt();
    // The recognizer outlives the session and may still deliver words after it has gone.
    QPointer<VoiceCaptureSession> self(this);
    continueOn(
        this, m_dictation->start([self](const QString& words) {
            if (self)
                emit self->wordsHeard(words);
        }),
        [this](bool available) {
            if (!available)
                return fail(texts().voiceSttUnavailable());
            begin(true);
        },
        [this](std::exception_ptr error) { couldNotStart(error); });
}

void VoiceCaptureSession::begin(bool dictating)
{
    m_dictating = dictating;
    m_state = State::capturing;
    m_seconds = 0;
    m_tick = m_appServices.timers().create();
    m_tick->setRepeating(true);
    m_tick->start(std::chrono::seconds(1), [this] {
        ++m_seconds;
        emit ticked();
    });
    // Emitted last, so a slot that calls stop() or reads seconds() already finds the capturing
    // state, a zero count and a running tick.
    emit started();
}

void VoiceCaptureSession::stop()
{
    if (m_state != State::capturing)
        return;
    m_tick->stop();
    if (m_dictating) {
        m_state = State::idle;
        m_dictation->stop();
        return;
    }
    m_state = State::finishing;
    continueOn(
        this, m_recorder->stop(),
        [this](const std::optional<VoiceRecording>& recording) {
            // Most often the disk filled up as the file was finished.
            if (!recording)
                return fail(texts().voiceRecordingNotSaved());
            // Idle before the signal, so a slot of recorded() may start the next capture.
            m_state = State::idle;
            emit recorded(*recording);
        },
        [this](std::exception_ptr) { fail(texts().voiceRecordingNotSaved()); });
}

void VoiceCaptureSession::cancel()
{
    // A capture that is still starting or already finishing is left to run its course.
    if (m_state != State::capturing)
        return;
    m_tick->stop();
    m_state = State::idle;
    if (m_dictating)
        m_dictation->cancel();
    else
        m_recorder->cancel();
}

QFuture<QString> VoiceCaptureSession::privateCopyOf(const QString& source)
{
    return recorder().privateCopyOf(source);
}

const AppLocalizations& VoiceCaptureSession::texts() const
{
    return m_appServices.localizationProvider.read().l10n();
}

void VoiceCaptureSession::couldNotStart(std::exception_ptr error)
{
    fail(texts().voiceCaptureNotStarted(errorText(error)));
}

void VoiceCaptureSession::fail(const QString& reason)
{
    // There is no tick yet when the very first capture fails to start.
    if (m_tick)
        m_tick->stop();
    m_state = State::idle;
    emit failed(reason);
}

} // namespace tavrik::ui
