/*
 * Runs the probe on real files to check its lower size limit and that unsupported or unreadable
 * paths give no duration.
 */
#include "audio_files.h"

#include <QDir>

namespace tavrik::test::audio {
namespace {

TEST(AudioProbe, ExaminesFilesFromSixtyFourBytes)
{
    AudioFiles files;
    EXPECT_EQ(files.probe(padded(oggPage(480'000), 63)), std::nullopt);
    // The page is the same as above, one zero longer. 480'000 samples at 48'000 per second make
    // ten seconds.
    EXPECT_EQ(files.probe(padded(oggPage(480'000), 64)), microseconds(10'000'000));
}

TEST(AudioProbe, UnknownOrMissingFilesGiveNone)
{
    AudioFiles files;
    // Both buffers are 100 bytes long, so the format is what rules them out, not the size limit.
    const QByteArray wav = QByteArray("RIFF") + littleEndian(92, 4) + "WAVEfmt " + QByteArray(84, '\0');
    const QByteArray taggedMp3 = QByteArray("ID3\x04", 4) + QByteArray(96, '\0');
    EXPECT_EQ(files.probe(wav), std::nullopt);
    EXPECT_EQ(files.probe(taggedMp3), std::nullopt);
    EXPECT_EQ(files.probePath(files.dir() + QStringLiteral("/missing.m4a")), std::nullopt);
    EXPECT_EQ(files.probePath(files.dir()), std::nullopt);
}

} // namespace
} // namespace tavrik::test::audio
