// The press of the microphone until the recorder records, and how fast dictation decodes speech, heard
// through a virtual microphone of the benchmark's own.
#include "async.h"
#include "virtual_microphone.h"

#include "features/voice/voice_recorder.h"
#include "platform/clock.h"
#include "platform/voice/audio_recorder.h"
#include "platform/voice/sphinx_decoder.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace {

using namespace tavrik;

void MicrophonePressToRecording(benchmark::State& state)
{
    // The reason is asked before a recorder is built, so a machine without the virtual microphone
    // reports a skipped benchmark with that text and no times.
    const QString failure = test::VirtualMicrophone::instance().failure();
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    // Declared before the recorder so that it is destroyed after it: the folder is removed only
    // once the recorder that was given a path inside it is gone.
    QTemporaryDir dir;
    ui::VoiceRecorder recorder(voice::makeSystemAudioRecorder(), SystemClock::instance(),
                               dir.filePath("recordings"));
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer pressed;
        pressed.start();
        // The clock stops when the future of start() is finished. The cancel() below comes after
        // the reading, so its cost stays out of the result, yet it has to finish before the next
        // press.
        test::await(recorder.start());
        const double took = double(pressed.nsecsElapsed()) / 1e6;
        // The library takes seconds while the counters are in milliseconds: a press of 250 ms is
        // handed over as 0.25.
        state.SetIterationTime(took / 1000);
        ms.push_back(took);
        test::await(recorder.cancel());
    }
    std::sort(ms.begin(), ms.end());
    // With 20 iterations this is index 10, the eleventh smallest, so the upper of the two middle
    // values. Both counters need at least one iteration.
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}
BENCHMARK(MicrophonePressToRecording)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// espeak-ng's speech of the text as 16 kHz samples, resampled linearly from its 22050 Hz.
std::vector<std::int16_t> spokenSamples(const QString& text)
{
    QProcess speaker;
    speaker.start(QStringLiteral("espeak-ng"), {"-v", "en-us", "-s", "140", "--stdout", text});
    // False also when the program could not be started, so a machine without espeak-ng gives an
    // empty result, which the caller turns into a skip.
    if (!speaker.waitForFinished(30000))
        return {};
    const QByteArray wav = speaker.readAllStandardOutput();
    constexpr int header = 44;
    if (wav.size() <= header)
        return {};
    // Two bytes make one sample; the division drops an odd last byte, and the copy below takes its
    // length from the rounded count, so it stays inside both buffers.
    std::vector<std::int16_t> source(size_t(wav.size() - header) / 2);
    std::memcpy(source.data(), wav.constData() + header, source.size() * 2);
    const double step = 22050.0 / voice::SphinxDecoder::sampleRate;
    std::vector<std::int16_t> samples(size_t(double(source.size()) / step));
    // The step is 22050 / 16000 = 1.378125 source samples. Output sample 2 lies at 2.75625, so it
    // is 0.24375 of source sample 2 plus 0.75625 of source sample 3.
    for (size_t i = 0; i < samples.size(); ++i) {
        const double at = double(i) * step;
        const size_t left = std::min(size_t(at), source.size() - 1);
        // At the last source sample the right neighbour is that sample itself, so the read stays
        // inside the buffer.
        const size_t right = std::min(left + 1, source.size() - 1);
        const double weight = at - double(left);
        samples[i] = std::int16_t(source[left] * (1 - weight) + source[right] * weight);
    }
    return samples;
}

void RecognizerRealTimeFactor(benchmark::State& state)
{
    const std::vector<std::int16_t> samples = spokenSamples(
        QStringLiteral("Call the doctor tomorrow morning and buy milk on the way home, then send the report "
                       "to the team before the meeting on Thursday."));
    if (samples.empty()) {
        state.SkipWithError("espeak-ng did not speak");
        return;
    }
    voice::SphinxDecoder decoder;
    // The length of the speech is what decoding time is divided by: 2 s of work for 8 s of speech
    // is a factor of 0.25, and above 1 the decoder falls behind the speaker.
    const double seconds = double(samples.size()) / voice::SphinxDecoder::sampleRate;
    std::vector<double> factors;
    for (auto _ : state) {
        QElapsedTimer decoding;
        decoding.start();
        // As dictation decodes: one pass, in pieces of a tenth of a second as they are heard.
        decoder.reset();
        constexpr size_t piece = voice::SphinxDecoder::sampleRate / 10;
        // The last piece is cut to what is left: at 1600 samples a piece, 4000 samples go in as
        // 1600, 1600 and 800.
        for (size_t at = 0; at < samples.size(); at += piece)
            decoder.process(std::span(samples).subspan(at, std::min(piece, samples.size() - at)));
        decoder.finish();
        // Fetching the words is part of the measured time, and the call keeps the compiler from
        // dropping a result nobody uses.
        benchmark::DoNotOptimize(decoder.words());
        const double took = double(decoding.nsecsElapsed()) / 1e9;
        state.SetIterationTime(took);
        factors.push_back(took / seconds);
    }
    std::sort(factors.begin(), factors.end());
    state.counters["speech_s"] = seconds;
    state.counters["rtf_p50"] = factors[factors.size() / 2];
}
BENCHMARK(RecognizerRealTimeFactor)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
