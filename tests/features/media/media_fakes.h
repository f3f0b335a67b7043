/*
 * Replaces sound output and speech with objects that a test drives by hand. The audio fake holds
 * one pending load at a time, starts a load at position 0 and signals a state just when it differs
 * from the last. With manualLoads off, a load has finished by the time its future is returned;
 * with it on, the future stays open until the test finishes or fails it, stops the player or
 * starts another load. What the fakes are told is kept in public lists and counters for the test
 * to compare.
 */
#pragma once

#include "features/media/audio_player.h"
#include "features/media/speech_synthesizer.h"
#include "platform/http/future_support.h"

#include <QPromise>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace tavrik::test {

// Stands in for the system's player: records what it was given, loads at once with the length it is
// told to report, and plays to the end when told.
class FakeAudioPlayer final : public ui::AudioPlayer {
public:
    using AudioState = ui::AudioState;
    using AudioProcessing = ui::AudioProcessing;

    bool hasOutputDevice() const override { return outputs; }
    QFuture<qint64> load(const QUrl& url) override
    {
        // A local file is recorded by its plain path and other sources by their whole URL, so a
        // test can compare the entry with a path.
        return begin(url.isLocalFile() ? url.toLocalFile() : url.toString());
    }
    QFuture<qint64> loadBytes(const QByteArray& mp3) override
    {
        // Bytes have no name, so their count is recorded: 1200 bytes become "bytes:1200".
        return begin(QStringLiteral("bytes:%1").arg(mp3.size()));
    }
    void play() override
    {
        ++plays;
        // From completed, playing starts over at 0. Below, idle stays idle although playing turns
        // true, and the other states become ready, loading included.
        if (m_state.processing == AudioProcessing::completed)
            m_position = 0;
        setState({true, m_state.processing == AudioProcessing::idle ? AudioProcessing::idle
                                                                    : AudioProcessing::ready});
    }
    void pause() override { setState({false, m_state.processing}); }
    void seek(qint64 positionMs) override
    {
        seeks << positionMs;
        m_position = positionMs;
        emit positionChanged(positionMs);
        // A seek leaves the completed state but keeps the playing flag, so after complete() the
        // item is ready yet silent until play() is called.
        if (m_state.processing == AudioProcessing::completed)
            setState({m_state.playing, AudioProcessing::ready});
    }
    void stop() override
    {
        ++stops;
        m_position = 0;
        // A load still pending ends with an error here, so nobody waits for it forever.
        failLoad(QStringLiteral("stopped"));
        setState({});
    }
    AudioState state() const override { return m_state; }
    qint64 position() const override { return m_position; }

    // Test controls.
    void finishLoad(qint64 reportedMs)
    {
        if (!m_loading)
            return;
        // The promise is moved out first, so isLoading() is already false when the signals go out,
        // and a listener that starts a new load does not meet the old one.
        auto loading = std::move(m_loading);
        // The state turns ready before the result is delivered, so whoever the future wakes finds
        // the player loaded.
        setState({false, AudioProcessing::ready});
        loading->addResult(reportedMs);
        loading->finish();
    }
    void failLoad(const QString& message)
    {
        if (!m_loading)
            return;
        auto loading = std::move(m_loading);
        loading->setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
        loading->finish();
    }
    void complete(qint64 atMs)
    {
        // Set before the state is signalled, so a listener that reads the position on completed
        // gets the end position.
        m_position = atMs;
        setState({false, AudioProcessing::completed});
        emit finished();
    }
    void finish() { complete(m_position); }
    void reportDuration(qint64 ms) { emit durationChanged(ms); }
    void setPosition(qint64 ms)
    {
        m_position = ms;
        emit positionChanged(ms);
    }
    void setProcessing(AudioProcessing processing) { setState({m_state.playing, processing}); }
    bool isLoading() const { return m_loading != nullptr; }

    bool outputs = true;
    // Loads finish at once with this length unless manualLoads is set.
    qint64 reportedMs = 0;
    bool manualLoads = false;
    QStringList played;
    QList<qint64> seeks;
    int plays = 0;
    int stops = 0;

private:
    QFuture<qint64> begin(const QString& source)
    {
        // Refused before anything changes: a pending load, the position and the list of played
        // sources stay as they were.
        if (!outputs)
            return http::failedFuture<qint64>(ui::NoAudioOutput());
        failLoad(QStringLiteral("replaced"));
        played << source;
        m_position = 0;
        m_loading = std::make_unique<QPromise<qint64>>();
        m_loading->start();
        // Taken before finishLoad can run, because that moves the promise out of m_loading and
        // destroys it. The future keeps the result.
        QFuture<qint64> loaded = m_loading->future();
        setState({false, AudioProcessing::loading});
        if (!manualLoads)
            finishLoad(reportedMs);
        return loaded;
    }
    void setState(AudioState state)
    {
        if (state == m_state)
            return;
        // Stored before the signal, so a listener calling state() sees the value it was handed.
        m_state = state;
        emit stateChanged(state);
    }

    AudioState m_state;
    qint64 m_position = 0;
    std::unique_ptr<QPromise<qint64>> m_loading;
};

// Stands in for the device's speech engine: utterances end when the test says so.
class FakeSpeechSynthesizer final : public ui::SpeechSynthesizer {
public:
    bool isAvailable() const override { return available; }
    void say(const QString& text) override { spoken << text; }
    void stop() override { ++stops; }
    QList<QVariantMap> voices() const override { return installedVoices; }
    void setVoice(const QVariantMap& voice) override { voicesSet << voice; }

    void endUtterance() { emit utteranceEnded(); }
    void fail(const QString& message) { emit failed(message); }

    bool available = true;
    QList<QVariantMap> installedVoices;
    QStringList spoken;
    QList<QVariantMap> voicesSet;
    int stops = 0;
};

} // namespace tavrik::test
