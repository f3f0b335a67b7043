/*
 * Wraps a pocketsphinx decoder so that audio can be fed in pieces and read back as text. process()
 * opens an utterance when none is open and closes it once speech has turned to silence;
 * endUtterance() then moves its words to m_finished. words() joins those with the current guess.
 * transcribeSamples() drives the same steps over a whole recording.
 */
#include "platform/voice/sphinx_decoder.h"

#include "platform/voice/audio_recorder.h"

#include <QDir>
#include <QFileInfo>

#include <pocketsphinx.h>

namespace tavrik::voice {

QString defaultSpeechModelFolder()
{
    return QStringLiteral("/usr/share/pocketsphinx/model/en-us");
}

SphinxDecoder::SphinxDecoder(const QString& modelFolder)
{
    const QDir folder(modelFolder);
    const QByteArray acoustic = QFile::encodeName(folder.filePath("en-us"));
    const QByteArray language = QFile::encodeName(folder.filePath("en-us.lm.bin"));
    const QByteArray dictionary = QFile::encodeName(folder.filePath("cmudict-en-us.dict"));
    // The file inside the acoustic model is checked too, since the folder alone may be there
    // without a model in it.
    if (!QFileInfo(folder.filePath("en-us/mdef")).isFile() || !QFileInfo::exists(language) ||
        !QFileInfo::exists(dictionary))
        throw VoiceCaptureError("no speech recognition model in " + modelFolder.toStdString());
    // Narrower beams than the defaults keep decoding well ahead of speech at a small cost in accuracy.
    m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm",
                           language.constData(), "-dict", dictionary.constData(), "-logfn", "/dev/null",
                           "-maxhmmpf", "3000", "-pl_window", "5", nullptr);
    if (m_config)
        m_decoder = ps_init(m_config);
    if (!m_decoder) {
        // The destructor does not run when the constructor throws, so the configuration is freed
        // here.
        if (m_config)
            cmd_ln_free_r(m_config);
        throw VoiceCaptureError("the speech recognition model in " + modelFolder.toStdString() +
                                " does not load");
    }
}

SphinxDecoder::~SphinxDecoder()
{
    ps_free(m_decoder);
    cmd_ln_free_r(m_config);
}

bool SphinxDecoder::process(std::span<const std::int16_t> samples)
{
    if (!m_inUtterance) {
        ps_start_utt(m_decoder);
        m_inUtterance = true;
        m_heardSpeech = false;
    }
    // The length counts samples, not bytes. The two FALSE arguments ask for the search to run now
    // and say that this is not the whole utterance.
    ps_process_raw(m_decoder, samples.data(), samples.size(), FALSE, FALSE);
    const bool speech = ps_get_in_speech(m_decoder) != 0;
    // Silence before the first word leaves the utterance open; only silence after speech closes
    // it, and the next call opens a new one.
    if (speech)
        m_heardSpeech = true;
    else if (m_heardSpeech)
        endUtterance();
    return speech;
}

void SphinxDecoder::finish()
{
    if (m_inUtterance)
        endUtterance();
}

void SphinxDecoder::reset()
{
    // An open utterance is closed first, as that may still add words; clearing afterwards drops
    // them as well.
    finish();
    m_finished.clear();
}

QString SphinxDecoder::words() const
{
    QStringList all = m_finished;
    if (m_inUtterance && m_heardSpeech) {
        const char* guess = ps_get_hyp(m_decoder, nullptr);
        if (guess && *guess)
            all << QString::fromUtf8(guess);
    }
    return all.join(QLatin1Char(' '));
}

void SphinxDecoder::endUtterance()
{
    // Ended before the guess is read, so that the text kept is the final one.
    ps_end_utt(m_decoder);
    m_inUtterance = false;
    const char* heard = ps_get_hyp(m_decoder, nullptr);
    if (heard && *heard)
        m_finished << QString::fromUtf8(heard);
}

QString transcribeSamples(SphinxDecoder& decoder, std::span<const std::int16_t> samples)
{
    // The recognizer settles on the speaker's level over the first words it hears; a whole recording
    // can be heard once for that and then again for the words.
    for (int pass = 0; pass < 2; ++pass) {
        decoder.reset();
        // A tenth of a second: 16000 / 10 = 1600 samples. A recording of 4000 samples is fed as
        // 1600, 1600 and 800.
        constexpr std::size_t piece = SphinxDecoder::sampleRate / 10;
        for (std::size_t at = 0; at < samples.size(); at += piece)
            decoder.process(samples.subspan(at, std::min(piece, samples.size() - at)));
        decoder.finish();
    }
    return decoder.words();
}

} // namespace tavrik::voice
