/*
 * Turns a list of texts into a chain of asynchronous steps and reports its end through a QFuture.
 * play() puts the state of one run in a Reading that the callbacks share, then starts speakFrom()
 * for the device engine, or fetch() and playFrom() for server voices; a finished step starts the
 * next position. stop() flags the Reading and lets go of it, and steps still pending see the flag
 * and wind down through end(), which completes the future. The index and the playing flag follow
 * the reading held in m_reading.
 */
#include "features/media/tts_player.h"

#include "data/api/api_client.h"
#include "data/media/media_cache.h"
#include "data/media/private_files.h"
#include "platform/continue_on.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QPromise>

#include <vector>

namespace tavrik::ui {

// Callbacks hold it by shared pointer, so a stopped reading lives on until its last pending step
// has run, next to the reading that replaced it.
struct TtsPlayer::Reading {
    QStringList texts;
    std::optional<QString> voiceId;
    QString folder;
    // One slot per text; fetch() must fill a slot before playFrom() waits on it. A settled slot
    // without a path means that the text could not be fetched.
    std::vector<QFuture<std::optional<QString>>> fetches;
    bool stopped = false;
    QPromise<void> done;
};

TtsPlayer::TtsPlayer(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

TtsPlayer::~TtsPlayer()
{
    // The views that follow the player may be going away with it.
    blockSignals(true);
    stop();
    dispose();
}

QString TtsPlayer::speechFileName(const std::optional<QString>& voiceId, const QString& text, int position)
{
    // The id comes from the server; one that cannot be part of a file name is named by its digest.
    QString voice = voiceId.value_or(QStringLiteral("default"));
    if (!media::MediaCache::isSafeId(voice))
        voice =
            QString::fromLatin1(QCryptographicHash::hash(voice.toUtf8(), QCryptographicHash::Sha1).toHex());
    // The position keeps repeated texts apart: for "Yes", "No", "Yes" the first and last names
    // share the hash but end in _0 and _2. The name is no cache key, as fetch() asks for the
    // speech without looking for an existing file.
    return QStringLiteral("tts_%1_%2_%3.mp3").arg(voice).arg(qHash(text, 0)).arg(position);
}

QFuture<void> TtsPlayer::play(const QStringList& texts)
{
    // Runs before the texts are checked, so a list of blank texts still silences the current
    // reading.
    stop();
    QStringList cleaned;
    for (const QString& text : texts) {
        if (!text.trimmed().isEmpty())
            cleaned << text.trimmed();
    }
    if (cleaned.isEmpty())
        return QtFuture::makeReadyFuture();

    auto reading = std::make_shared<Reading>();
    reading->texts = cleaned;
    reading->done.start();
    QFuture<void> done = reading->done.future();
    m_reading = reading;
    setPlaying(true);

    const bool device = m_options.engine && m_options.engine() == domain::SpeechEngine::device;
    const std::optional<domain::TtsVoice> voice = m_options.voice ? m_options.voice() : std::nullopt;
    if (device && !m_options.device) {
        // Failures found here also go through end(), so the caller gets them in the future and the
        // playing flag raised above falls again.
        end(reading, std::make_exception_ptr(NoSpeechEngine()));
        return done;
    }
    if (device) {
        continueOn(
            this, m_options.device->setVoice(voice), [this, reading] { speakFrom(reading, 0); },
            [this, reading](std::exception_ptr error) { end(reading, error); });
        return done;
    }
    if (!m_options.audio) {
        end(reading, std::make_exception_ptr(std::runtime_error("the player was closed")));
        return done;
    }
    if (!m_options.audio->hasOutputDevice()) {
        end(reading, std::make_exception_ptr(NoAudioOutput()));
        return done;
    }
    reading->voiceId = voice ? std::optional(voice->id) : std::nullopt;
    reading->folder = m_options.speechFolder;
    reading->fetches.resize(cleaned.size());
    fetch(reading, 0);
    playFrom(reading, 0);
    return done;
}

void TtsPlayer::speakFrom(std::shared_ptr<Reading> reading, int position)
{
    // Running past the last text is the normal end; a stopped reading takes the same way out so
    // that its future completes.
    if (reading->stopped || position >= reading->texts.size()) {
        end(reading);
        return;
    }
    setIndex(position);
    continueOn(
        this, m_options.device->speak(reading->texts[position]),
        [this, reading, position] { speakFrom(reading, position + 1); },
        [this, reading](std::exception_ptr error) { end(reading, error); });
}

void TtsPlayer::fetch(const std::shared_ptr<Reading>& reading, int position)
{
    const QString text = reading->texts[position];
    const QString path = QDir(reading->folder).filePath(speechFileName(reading->voiceId, text, position));
    // The slot settles for a failed request too, with an empty value instead of an exception, so
    // one lost text does not fail the whole reading.
    auto written = std::make_shared<QPromise<std::optional<QString>>>();
    written->start();
    reading->fetches[position] = written->future();
    const auto settle = [written](std::optional<QString> result) {
        written->addResult(std::move(result));
        written->finish();
    };
    continueOn(
        this, m_options.api->tts(text, reading->voiceId),
        [path, settle](const QByteArray& mp3) {
            media::writePrivateFile(path, mp3);
            settle(path);
        },
        [position, settle](std::exception_ptr error) {
            qDebug().noquote() << QStringLiteral("tts chunk %1 failed: %2")
                                      .arg(position)
                                      .arg(api::ApiClient::describe(error));
            settle(std::nullopt);
        });
}

void TtsPlayer::playFrom(std::shared_ptr<Reading> reading, int position)
{
    if (reading->stopped || position >= reading->texts.size()) {
        end(reading);
        return;
    }
    continueOn(
        this, reading->fetches[position],
        [this, reading, position](const std::optional<QString>& path) {
            // The next request starts once this one has settled, even if it failed, which fills
            // the slot that playFrom(position + 1) needs. With three texts and a failed second
            // one, text 0 plays, position 1 starts fetch 2 and moves on, and position 2 waits for
            // that file. A stopped reading starts no fetch, and the next call returns before it
            // touches the unfilled slot.
            if (position + 1 < reading->texts.size() && !reading->stopped)
                fetch(reading, position + 1);
            if (!path || reading->stopped) {
                playFrom(reading, position + 1);
                return;
            }
            setIndex(position);
            AudioPlayer* audio = m_options.audio.get();
            continueOn(
                this, audio->load(QUrl::fromLocalFile(*path)),
                [this, reading, position, audio](qint64) {
                    // stop() may have come while the file was loading; playing now would disturb
                    // whatever followed.
                    if (reading->stopped) {
                        end(reading);
                        return;
                    }
                    // Waits for the end of this file: played out, or released by stop().
                    auto waiting = std::make_shared<QMetaObject::Connection>();
                    auto failing = std::make_shared<QMetaObject::Connection>();
                    const auto release = [waiting, failing] {
                        QObject::disconnect(*waiting);
                        QObject::disconnect(*failing);
                    };
                    *waiting = connect(audio, &AudioPlayer::stateChanged, this,
                                       [this, reading, position, release](AudioState state) {
                                           if (state.processing != AudioProcessing::completed &&
                                               state.processing != AudioProcessing::idle)
                                               return;
                                           // The next file raises state changes on the same audio
                                           // player; a handler left connected would advance the
                                           // reading a second time.
                                           release();
                                           playFrom(reading, position + 1);
                                       });
                    *failing = connect(
                        audio, &AudioPlayer::failed, this, [this, reading, release](const QString& message) {
                            release();
                            end(reading, std::make_exception_ptr(std::runtime_error(message.toStdString())));
                        });
                    // Comes after both handlers are connected, so a quick end or failure is not
                    // missed.
                    audio->play();
                },
                [this, reading](std::exception_ptr error) {
                    end(reading, reading->stopped ? std::exception_ptr() : error);
                });
        },
        [this, reading](std::exception_ptr error) { end(reading, error); });
}

void TtsPlayer::end(const std::shared_ptr<Reading>& reading, std::exception_ptr error)
{
    if (reading->done.future().isFinished())
        return;
    // A stopped reading leaves the player to whatever came after it.
    if (reading == m_reading) {
        m_reading.reset();
        setIndex(-1);
        setPlaying(false);
    }
    if (error)
        reading->done.setException(error);
    // Comes last, so that code waiting on the future finds the player idle if no other reading has
    // taken over.
    reading->done.finish();
}

void TtsPlayer::stop()
{
    if (m_reading) {
        // Set before the audio player stops: its change to idle may run playFrom() from within
        // this call, and that must already see the flag.
        m_reading->stopped = true;
        m_reading.reset();
    }
    if (m_options.audio)
        m_options.audio->stop();
    if (m_options.device)
        m_options.device->stop();
    setIndex(-1);
    setPlaying(false);
}

void TtsPlayer::dispose()
{
    m_options.audio.reset();
}

void TtsPlayer::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    emit indexChanged(index);
}

void TtsPlayer::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged(playing);
}

} // namespace tavrik::ui
