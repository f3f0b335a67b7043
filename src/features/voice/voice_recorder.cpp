/*
 * Wraps the platform recorder with the care of its files: each start() picks a new path and notes
 * the time, stop() turns that into a path and a duration, and cancel(), an interruption or
 * dispose() deletes the file. m_currentPath outlives the recording it belongs to, so m_startedAt
 * and m_finishing tell whether that file is still unfinished. After dispose() the object stays
 * usable but has no platform recorder, and its methods answer accordingly.
 */
#include "features/voice/voice_recorder.h"

#include "data/media/media_cache.h"
#include "data/media/private_files.h"
#include "platform/continue_on.h"
#include "platform/http/future_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace tavrik::ui {

// The clock is kept by reference and must outlive this object.
VoiceRecorder::VoiceRecorder(std::unique_ptr<voice::AudioRecorder> recorder, const Clock& clock,
                             QString folder, QObject* parent)
    : QObject(parent)
    , m_recorder(std::move(recorder))
    , m_clock(clock)
    , m_folder(std::move(folder))
{
    connect(m_recorder.get(), &voice::AudioRecorder::interrupted, this, [this](const QString& reason) {
        m_startedAt.reset();
        // Remembered for a stop() already under way or called later, which must then give no
        // recording even if the platform names a path.
        m_interrupted = true;
        removeCurrentFile();
        emit interrupted(reason);
    });
}

VoiceRecorder::~VoiceRecorder() = default;

QFuture<bool> VoiceRecorder::hasPermission()
{
    if (!m_recorder)
        return QtFuture::makeReadyFuture(false);
    return m_recorder->hasPermission();
}

QFuture<void> VoiceRecorder::start()
{
    return http::guarded([this] {
        if (!m_recorder)
            throw voice::VoiceCaptureError("the recorder was released");
        media::makePrivateFolder(m_folder);
        const QDateTime now = m_clock.now();
        // Path and start time are stored before the platform starts, so dispose() can remove the
        // file even while the start is pending. A start at 1000 ms gives "voice_1000.m4a", and a
        // stop at 4500 ms a duration of 3500.
        m_currentPath = QDir(m_folder).filePath(QStringLiteral("voice_%1.m4a").arg(now.toMSecsSinceEpoch()));
        m_startedAt = now;
        m_interrupted = false;
        return m_recorder->start(*m_currentPath);
    });
}

QFuture<std::optional<VoiceRecording>> VoiceRecorder::stop()
{
    // Measured before the platform is asked to stop, so the time it takes to finish the file is
    // not counted. Without a start it is 0.
    const qint64 duration = m_startedAt ? m_startedAt->msecsTo(m_clock.now()) : 0;
    m_startedAt.reset();
    if (!m_recorder)
        return QtFuture::makeReadyFuture(std::optional<VoiceRecording>());
    auto promise = std::make_shared<QPromise<std::optional<VoiceRecording>>>();
    promise->start();
    m_finishing = true;
    continueOn(
        this, m_recorder->stop(),
        [this, promise, duration](const std::optional<QString>& path) {
            m_finishing = false;
            // What an interrupted recording wrote is gone, whatever the platform still names; so is a
            // file it could not finish.
            if (path && !m_interrupted) {
                promise->addResult(VoiceRecording{*path, duration});
            } else {
                removeCurrentFile();
                promise->addResult(std::optional<VoiceRecording>());
            }
            promise->finish();
        },
        [this, promise](std::exception_ptr error) {
            m_finishing = false;
            promise->setException(error);
            promise->finish();
        });
    return promise->future();
}

QFuture<void> VoiceRecorder::cancel()
{
    m_startedAt.reset();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Runs on success and on error alike, and only after the platform has answered, so the file is
    // deleted once the recorder is done with it.
    const auto settle = [this, promise] {
        removeCurrentFile();
        promise->finish();
    };
    if (!m_recorder) {
        settle();
        return promise->future();
    }
    continueOn(this, m_recorder->cancel(), settle, [settle](std::exception_ptr) { settle(); });
    return promise->future();
}

void VoiceRecorder::dispose()
{
    // A recording cut short by its view going away, or still being finished, is of no use to anyone.
    const bool unfinished = std::exchange(m_startedAt, std::nullopt).has_value() || m_finishing;
    // The platform recorder goes first, then its file. A recording that stop() has completed
    // counts as finished and keeps its file.
    m_recorder.reset();
    if (unfinished)
        removeCurrentFile();
}

void VoiceRecorder::removeCurrentFile() const
{
    // The result is ignored, so a file that is already gone does no harm.
    if (m_currentPath)
        QFile::remove(*m_currentPath);
}

QFuture<QString> VoiceRecorder::privateCopyOf(const QString& source) const
{
    // Only the part after the last dot is kept: "talk.final.mp3" becomes "shared_<uuid>.mp3", and
    // a name without a dot gets no suffix. The random part keeps two copies of the same source
    // apart. The worker below captures just the two paths, so it does not need this recorder to
    // stay alive.
    const QString suffix = QFileInfo(source).suffix();
    const QString name = QStringLiteral("shared_%1%2")
                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                  suffix.isEmpty() ? QString() : "." + suffix);
    const QString path = QDir(m_folder).filePath(name);
    // Through the promise, so that the error reaches the caller as it was thrown.
    return QtConcurrent::run([source, path](QPromise<QString>& promise) {
        try {
            media::copyPrivateFile(source, path);
            promise.addResult(path);
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

QString voiceRecordingsFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath("recordings");
}

} // namespace tavrik::ui
