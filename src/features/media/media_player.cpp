/*
 * Plays one media item at a time from its cached copy. toggle() either pauses or resumes the
 * current item, or fetches another, makes it current, loads it and starts it. The length comes
 * from the first source that can tell it: the audio backend, the optional probe of the file, or
 * the position where playback ended. dispose() releases the backend for good, so code that uses it
 * tests the pointer first, also after waiting for a download.
 */
#include "features/media/media_player.h"

#include "data/media/media_cache.h"
#include "platform/continue_on.h"
#include "platform/http/future_support.h"

#include <QPromise>

namespace tavrik::ui {

std::optional<qint64> MediaPlayer::sane(std::optional<qint64> durationMs)
{
    // Zero, negative and overlong lengths count as unknown; longestMs itself is still accepted.
    if (durationMs && *durationMs > 0 && *durationMs <= longestMs)
        return durationMs;
    return std::nullopt;
}

MediaPlayer::MediaPlayer(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    AudioPlayer* audio = m_options.audio.get();
    connect(audio, &AudioPlayer::durationChanged, this, [this](qint64 reportedMs) {
        // A repeated report is dropped, so it cannot overwrite a length found in another way
        // since. makeCurrent() clears the remembered value, so a next file of equal length is
        // still heard.
        if (reportedMs == m_lastReportedDuration)
            return;
        m_lastReportedDuration = reportedMs;
        if (const auto usable = sane(reportedMs))
            setDuration(usable);
    });
    connect(audio, &AudioPlayer::stateChanged, this, [this](AudioState state) {
        // A file whose length nobody can tell gets the position where it ended.
        if (state.processing != m_lastProcessing && state.processing == AudioProcessing::completed &&
            !m_duration && m_options.audio->position() > 0)
            setDuration(m_options.audio->position());
        // Updated before the signal, so that a slot which changes the playback finds the new value
        // recorded.
        m_lastProcessing = state.processing;
        emit stateChanged(state);
    });
    connect(audio, &AudioPlayer::positionChanged, this, &MediaPlayer::positionChanged);
}

MediaPlayer::~MediaPlayer()
{
    dispose();
}

AudioState MediaPlayer::state() const
{
    return m_options.audio ? m_options.audio->state() : AudioState{};
}

qint64 MediaPlayer::position() const
{
    return m_options.audio ? m_options.audio->position() : 0;
}

QFuture<void> MediaPlayer::toggle(const QString& mediaId, const QString& url,
                                  const std::optional<QString>& title)
{
    // For the current item the address is not used: nothing is fetched or loaded again, and only a
    // new non-empty title is taken over.
    if (mediaId == m_currentId) {
        if (title && !title->isEmpty() && *title != m_title) {
            m_title = *title;
            emit titleChanged();
        }
        playPause();
        return QtFuture::makeReadyFuture();
    }
    if (!m_options.audio)
        return http::failedFuture<void>(std::runtime_error("the player was closed"));
    // Nothing to download for when nothing can be heard.
    if (!m_options.audio->hasOutputDevice())
        return http::failedFuture<void>(NoAudioOutput());
    // Shared, because the success and failure callbacks of both the download and the load need the
    // same promise.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const auto fail = [done](std::exception_ptr error) {
        done->setException(error);
        done->finish();
    };
    continueOn(
        this,
        media::MediaCache::fetch(*m_options.api, m_options.cacheFolder, QStringLiteral("media_"), mediaId,
                                 url),
        [this, mediaId, title = title.value_or(QString()), done, fail](const QString& path) {
            // dispose() may have run during the download, so the earlier test no longer holds.
            if (!m_options.audio)
                throw std::runtime_error("the player was closed");
            // Done after the download, so the former item stays current until the file is there,
            // and before load(), because it clears the length and would wipe one reported while
            // loading.
            makeCurrent(mediaId, title);
            continueOn(
                this, m_options.audio->load(QUrl::fromLocalFile(path)),
                [this, mediaId, path, done](qint64 reportedMs) {
                    onLoaded(mediaId, path, reportedMs);
                    done->finish();
                },
                fail);
        },
        fail);
    return done->future();
}

void MediaPlayer::onLoaded(const QString& mediaId, const QString& path, qint64 reportedMs)
{
    if (const auto usable = sane(reportedMs)) {
        setDuration(usable);
    } else if (m_options.probe) {
        // The probe may answer late: its length is used only if none has been found meanwhile and
        // the same item is still current. A failed probe just leaves the length unknown.
        continueOn(
            this, m_options.probe(path),
            [this, mediaId](std::optional<std::chrono::microseconds> probed) {
                // Taken without the one-day test: the container's own header said so.
                if (probed && !m_duration && m_currentId == mediaId)
                    setDuration(std::chrono::duration_cast<std::chrono::milliseconds>(*probed).count());
            },
            [](std::exception_ptr) {});
    }
    // Playback does not wait for the probe.
    m_options.audio->play();
}

void MediaPlayer::playPause()
{
    if (!m_currentId || !m_options.audio)
        return;
    AudioPlayer& audio = *m_options.audio;
    const AudioState state = audio.state();
    // Tested before the playing flag, which may still be set at the end of the media; a finished
    // item restarts from 0.
    if (state.processing == AudioProcessing::completed) {
        audio.seek(0);
        audio.play();
    } else if (state.playing) {
        audio.pause();
    } else {
        audio.play();
    }
}

void MediaPlayer::skip(int seconds)
{
    if (!m_options.audio)
        return;
    AudioPlayer& audio = *m_options.audio;
    // Held between 0 and the known length: -10 s at 4000 ms gives 0, not -6000, and +10 s at 55000
    // of 60000 ms gives 60000. With no known length there is no upper limit.
    qint64 target = std::max<qint64>(0, audio.position() + qint64(seconds) * 1000);
    if (m_duration && *m_duration > 0)
        target = std::min(target, *m_duration);
    // Read before seeking, since the seek may move the backend out of completed.
    const bool completed = audio.state().processing == AudioProcessing::completed;
    audio.seek(target);
    // Going back from the end resumes playing.
    if (completed && seconds < 0)
        audio.play();
}

void MediaPlayer::seek(qint64 positionMs)
{
    if (m_options.audio)
        m_options.audio->seek(positionMs);
}

void MediaPlayer::stop()
{
    const bool wasCurrent = m_currentId.has_value();
    m_currentId.reset();
    m_title.clear();
    m_duration.reset();
    // The signals follow once all three fields are cleared, so a listener to one does not read
    // stale values of the others. Without a current item there is nothing to announce.
    if (wasCurrent) {
        emit currentIdChanged();
        emit titleChanged();
        emit durationChanged();
    }
    if (m_options.audio)
        m_options.audio->stop();
}

void MediaPlayer::dispose()
{
    if (!m_options.audio)
        return;
    // Disconnected first, so that stopping the backend sends no more signals through this object,
    // which may be in its destructor.
    disconnect(m_options.audio.get(), nullptr, this, nullptr);
    m_options.audio->stop();
    m_options.audio.reset();
}

void MediaPlayer::makeCurrent(const QString& mediaId, const QString& title)
{
    // The title is set before the id, so that listeners to currentIdChanged() already read the
    // matching title.
    m_title = title;
    emit titleChanged();
    m_currentId = mediaId;
    emit currentIdChanged();
    setDuration(std::nullopt);
    m_lastReportedDuration.reset();
}

void MediaPlayer::setDuration(std::optional<qint64> durationMs)
{
    // An unchanged length sends no signal, so callers may set it freely.
    if (durationMs == m_duration)
        return;
    m_duration = durationMs;
    emit durationChanged();
}

} // namespace tavrik::ui
