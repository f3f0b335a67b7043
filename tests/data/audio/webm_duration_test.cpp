/*
 * Builds WebM files from nested elements and checks the duration the probe reports for each. A
 * usable duration in the segment info decides the result; otherwise the latest block does, with
 * its cluster time and relative time added together and scaled. Each table row carries a file and
 * its expected answer, and all go through one parameterised test.
 */
#include "audio_files.h"

#include <limits>

namespace tavrik::test::audio {
namespace {

struct WebmCase {
    const char* name;
    QByteArray file;
    Probed expected;
};

class WebmDuration : public testing::TestWithParam<WebmCase> {};

TEST_P(WebmDuration, ReadsTheSegment)
{
    AudioFiles files;
    EXPECT_EQ(files.probe(GetParam().file), GetParam().expected);
}

const QByteArray tracks = element("1654AE6B", element("AE", element("D7", "\x01")));
// The latest block starts at 4980 + 0, past 0 + 2000 in the first cluster. The cases expect 5000
// ms from it, so 20 ms is added after the last block's start.
const QByteArray blocksTo4980 =
    cluster(0, simpleBlock(0) + simpleBlock(2000)) + cluster(4980, simpleBlock(0));
// Having no size, this element cannot be stepped over, so a cluster placed behind it is not
// reached.
const QByteArray tags = id("1254C367") + unknownSize + element("7373", "tag");

// The scale is in nanoseconds per tick: 0.5 ticks of 3000 ns is 1.5 µs, rounded to 2. The 20 ms
// added after the last block does not scale: 49'800 ticks of 100'000 ns is 4.98 s, and 5 s is
// expected. A block group counts only when its block comes first: 1000 + 3000 + 20 gives 4020 ms,
// otherwise the simple block leaves 1020 ms. Relative times may be negative, so the later cluster
// need not hold the latest block: 5000 - 100 is below 4980.
INSTANTIATE_TEST_SUITE_P(
    Segments, WebmDuration,
    testing::Values(
        WebmCase{"eightByteDuration",
                 webmFile(segmentInfo(timecodeScale(1'000'000) + duration8(5000.0)) + tracks),
                 microseconds(5'000'000)},
        WebmCase{"fourByteDuration", webmFile(segmentInfo(timecodeScale(1'000'000) + duration4(5000.0f))),
                 microseconds(5'000'000)},
        WebmCase{"defaultScale", webmFile(segmentInfo(duration8(5000.0))), microseconds(5'000'000)},
        WebmCase{"ownScale", webmFile(segmentInfo(timecodeScale(100'000) + duration8(50'000.0))),
                 microseconds(5'000'000)},
        WebmCase{"roundsHalfAwayFromZero", webmFile(segmentInfo(timecodeScale(3000) + duration8(0.5))),
                 microseconds(2)},
        WebmCase{"notANumber", webmFile(segmentInfo(duration8(std::numeric_limits<double>::quiet_NaN()))),
                 std::nullopt},
        WebmCase{"twoByteDurationFallsBackToBlocks",
                 webmFile(segmentInfo(element("4489", "\x13\x88")) + tracks + blocksTo4980),
                 microseconds(5'000'000)},
        WebmCase{"blocksWithoutInfo", webmFile(tracks + blocksTo4980), microseconds(5'000'000)},
        WebmCase{"blocksUseTheInfoScale",
                 webmFile(segmentInfo(timecodeScale(100'000)) + cluster(49'800, simpleBlock(0))),
                 microseconds(5'000'000)},
        WebmCase{"liveSegmentAndClusters",
                 webmFile(segmentInfo(element("4D80", "rec")) + cluster(0, simpleBlock(100), true) +
                              cluster(4980, simpleBlock(0), true),
                          true),
                 microseconds(5'000'000)},
        WebmCase{"unknownSizeElementEndsTheScan",
                 webmFile(cluster(1000, simpleBlock(0), true) + tags + cluster(4980, simpleBlock(0)), true),
                 microseconds(1'020'000)},
        WebmCase{"blockGroupStartingWithBlock",
                 webmFile(cluster(1000, simpleBlock(0) + element("A0", element("A1", blockData(3000))))),
                 microseconds(4'020'000)},
        WebmCase{"blockGroupNotStartingWithBlock",
                 webmFile(cluster(1000, simpleBlock(0) + element("A0", element("9B", "\x10") +
                                                                           element("A1", blockData(3000))))),
                 microseconds(1'020'000)},
        WebmCase{"negativeRelativeTimeCountsWhenLatest",
                 webmFile(cluster(4000, simpleBlock(0)) + cluster(5000, simpleBlock(-20))),
                 microseconds(5'000'000)},
        WebmCase{"negativeRelativeTimeBelowTheLatest",
                 webmFile(cluster(4980, simpleBlock(0)) + cluster(5000, simpleBlock(-100))),
                 microseconds(5'000'000)},
        WebmCase{"noBlocks", webmFile(tracks + cluster(4980, {})), std::nullopt},
        WebmCase{"noSegment",
                 padded(element("1A45DFA3", element("4282", "webm")) + segmentInfo(duration8(5000.0)), 80),
                 std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tavrik::test::audio
