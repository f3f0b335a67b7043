/*
 * Stands in for the microphone and the speech recognizer without a device. The recorder looks up
 * its behaviour in a shared Script on each call and counts there what was asked of it. The
 * recognizer keeps the handlers given to initialize() and listen(), and the test calls them
 * through deliver() and fail().
 */
#pragma once

#include "platform/http/future_support.h"
#include "platform/voice/audio_recorder.h"
#include "platform/voice/speech_recognizer.h"

#include <QFile>

namespace tavrik::test {

// A microphone that writes a few bytes where it is told to record, and can be refused or cut off.
class FakeAudioRecorder final : public voice::AudioRecorder {
public:
    // Shared with the recorder, so a test that keeps its own pointer can change the answers and
    // read the counts after handing the recorder over.
    struct Script {
        bool permitted = true;
        bool failsToStart = false;
        bool producesFile = true;
        int starts = 0;
        int cancels = 0;
        QString recordingPath;
    };

    explicit FakeAudioRecorder(std::shared_ptr<Script> script = std::make_shared<Script>())
        : m_script(std::move(script))
    {
    }

    QFuture<bool> hasPermission() override { return QtFuture::makeReadyFuture(m_script->permitted); }
    QFuture<void> start(const QString& path) override
    {
        // Returns before the count, the path and the file are touched, so a failed start does not
        // show in starts.
        if (m_script->failsToStart)
            return http::failedFuture<void>(voice::VoiceCaptureError("the input device is busy"));
        ++m_script->starts;
        m_script->recordingPath = path;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("recording");
        return QtFuture::makeReadyFuture();
    }
    QFuture<std::optional<QString>> stop() override
    {
        // Nothing comes back if no recording was ever started. The path is not cleared, so a
        // second stop() gives the same one.
        if (!m_script->producesFile || m_script->recordingPath.isEmpty())
            return QtFuture::makeReadyFuture(std::optional<QString>());
        return QtFuture::makeReadyFuture(std::optional<QString>(m_script->recordingPath));
    }
    // Only counts the call; the file and its path stay as they are.
    QFuture<void> cancel() override
    {
        ++m_script->cancels;
        return QtFuture::makeReadyFuture();
    }

    void interrupt(const QString& reason) { emit interrupted(reason); }
    Script& script() { return *m_script; }

private:
    std::shared_ptr<Script> m_script;
};

// A recognizer whose words the test speaks with deliver().
class FakeSpeechRecognizer final : public voice::SpeechRecognizer {
public:
    bool available = true;
    int initializations = 0;
    bool listening = false;
    std::optional<voice::ListenOptions> lastOptions;

    QFuture<bool> initialize(ErrorHandler onError) override
    {
        ++initializations;
        // Kept even when the answer is that recognition is unavailable, so fail() works either
        // way.
        m_onError = std::move(onError);
        return QtFuture::makeReadyFuture(available);
    }
    QFuture<void> listen(const voice::ListenOptions& options, WordsHandler onWords) override
    {
        lastOptions = options;
        listening = true;
        m_onWords = std::move(onWords);
        return QtFuture::makeReadyFuture();
    }
    // The words handler stays, so deliver() still gets through after stop(), like a late result;
    // after cancel() words are dropped.
    void stop() override { listening = false; }
    void cancel() override
    {
        listening = false;
        m_onWords = nullptr;
    }

    void deliver(const QString& words)
    {
        if (m_onWords)
            m_onWords(words);
    }
    void fail(const QString& message)
    {
        if (m_onError)
            m_onError(message);
    }

private:
    WordsHandler m_onWords;
    ErrorHandler m_onError;
};

} // namespace tavrik::test
