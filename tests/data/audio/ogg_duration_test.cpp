/*
 * Probes byte strings assembled from Ogg pages and compares the duration, which comes from the
 * granule position of the last page found near the end of the file.
 */
#include "audio_files.h"

namespace tavrik::test::audio {
namespace {

struct OggCase {
    const char* name;
    QByteArray file;
    Probed expected;
};

class OggDuration : public testing::TestWithParam<OggCase> {};

TEST_P(OggDuration, ReadsTheLastGranulePosition)
{
    AudioFiles files;
    EXPECT_EQ(files.probe(GetParam().file), GetParam().expected);
}

// Granules count 48'000 a second: 480'000 gives 10 s, and 1 gives 20.83 µs, cut to 20. A final
// granule of 0 or -1 yields nothing, with no return to the earlier 48'000.
INSTANTIATE_TEST_SUITE_P(
    Pages, OggDuration,
    testing::Values(
        OggCase{"lastPageWins", oggPage(0) + oggPage(48'000) + oggPage(480'000), microseconds(10'000'000)},
        OggCase{"counts48kHzTruncated", padded(oggPage(1), 64), microseconds(20)},
        OggCase{"zeroGranule", oggPage(48'000) + oggPage(0), std::nullopt},
        OggCase{"negativeGranule", oggPage(48'000) + oggPage(-1), std::nullopt},
        OggCase{"captureInTheLastBytesIsPassedOver",
                oggPage(48'000) + oggPage(480'000) + "OggS" + QByteArray(22, '\x7F'),
                microseconds(10'000'000)},
        OggCase{"onlyTheTailIsRead", oggPage(480'000) + QByteArray(70'000, '\0'), std::nullopt},
        OggCase{"lastPageOfALongFile", oggPage(48'000) + QByteArray(200'000, '\0') + oggPage(480'000),
                microseconds(10'000'000)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tavrik::test::audio
