#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

struct ps_decoder_s;
struct cmd_ln_s;

namespace tavrik::voice {

// Where Debian's US-English model for pocketsphinx is installed.
QString defaultSpeechModelFolder();

// Speech recognition of 16 kHz, one-channel, 16-bit audio by pocketsphinx, fed in pieces as it is heard.
// Silence splits the audio into utterances; words() is everything heard since the last reset(). Not
// thread-safe: one thread feeds it at a time.
class SphinxDecoder {
public:
    static constexpr int sampleRate = 16000;

    // Loads the model of the folder (acoustic model "en-us", "en-us.lm.bin", "cmudict-en-us.dict"); throws
    // VoiceCaptureError when it is missing or does not load.
    explicit SphinxDecoder(const QString& modelFolder = defaultSpeechModelFolder());
    ~SphinxDecoder();
    SphinxDecoder(const SphinxDecoder&) = delete;
    SphinxDecoder& operator=(const SphinxDecoder&) = delete;

    // Decodes the samples; true when they held speech.
    bool process(std::span<const std::int16_t> samples);
    // Closes the utterance under way, so its words are final.
    void finish();
    // Forgets what was heard, for a new listening.
    void reset();
    // All words heard so far: the finished utterances and the best guess for the one under way.
    QString words() const;

private:
    void endUtterance();

    cmd_ln_s* m_config = nullptr;
    ps_decoder_s* m_decoder = nullptr;
    QStringList m_finished;
    bool m_inUtterance = false;
    bool m_heardSpeech = false;
};

// The words of a whole recording of 16 kHz, one-channel, 16-bit samples, heard twice: the first time
// only to settle on the speaker's level.
QString transcribeSamples(SphinxDecoder& decoder, std::span<const std::int16_t> samples);

} // namespace tavrik::voice
