#include "audio_files.h"
#include "data/audio/container_readers.h"

namespace tavrik::test::audio {
namespace {

struct Mp4Case {
    const char* name;
    QByteArray file;
    Probed expected;
};

class Mp4Duration : public testing::TestWithParam<Mp4Case> {};

TEST_P(Mp4Duration, ReadsTheMovieHeader)
{
    AudioFiles files;
    EXPECT_EQ(files.probe(GetParam().file), GetParam().expected);
}

// A free box after the movie whose bytes would read as timescale 1000 and duration 5000 if a reader
// ran past the end of a short movie header.
const QByteArray decoyAfterMovie =
    box("free", bigEndian(0, 4) + bigEndian(1000, 4) + bigEndian(5000, 4) + QByteArray(40, '\0'));

INSTANTIATE_TEST_SUITE_P(
    Boxes, Mp4Duration,
    testing::Values(
        Mp4Case{"version0", mp4File(mvhd0(1000, 5000)), microseconds(5'000'000)},
        Mp4Case{"version1WithWideDuration", mp4File(mvhd1(1000, 5'000'000'000)),
                microseconds(5'000'000'000'000)},
        Mp4Case{"truncatesTowardZero", mp4File(mvhd0(3, 1)), microseconds(333'333)},
        Mp4Case{"version0ZeroTimescale", mp4File(mvhd0(0, 5000)), std::nullopt},
        Mp4Case{"version1ZeroTimescale", mp4File(mvhd1(0, 5000)), std::nullopt},
        Mp4Case{"movieFirst", padded(box("moov", mvhd0(1000, 5000)), 200), microseconds(5'000'000)},
        Mp4Case{"otherChildBeforeHeader", mp4File(box("iods", "abcd") + mvhd0(1000, 5000)),
                microseconds(5'000'000)},
        Mp4Case{"largeSizeBoxBeforeMovie",
                ftyp() + bigEndian(1, 4) + "wide" + bigEndian(24, 8) + "12345678" +
                    box("moov", mvhd0(1000, 5000)),
                microseconds(5'000'000)},
        Mp4Case{"zeroSizeBoxBeforeMovie", ftyp() + bigEndian(0, 4) + "mdat" + box("moov", mvhd0(1000, 5000)),
                std::nullopt},
        Mp4Case{"zeroSizeMovieRunsToTheEnd", ftyp() + bigEndian(0, 4) + "moov" + mvhd0(1000, 5000),
                microseconds(5'000'000)},
        Mp4Case{"shortHeaderIsSteppedOver",
                ftyp() + box("moov", box("udta", "x") + box("mvhd", QByteArray(8, '\0'))) + decoyAfterMovie,
                std::nullopt},
        Mp4Case{"noMovie", padded(ftyp() + box("mdat", QByteArray(64, 'a')), 200), std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Mp4Duration, FindsTheMovieBehindMediaDataPastTheHead)
{
    const QByteArray mediaData = box("mdat", QByteArray(1'500'000, 'm'));
    AudioFiles files;
    EXPECT_EQ(files.probe(ftyp() + mediaData + box("moov", mvhd0(1000, 5000))), microseconds(5'000'000));
}

TEST(Mp4Duration, VersionOneHeaderCutByTheHeadEndsTheProbe)
{
    // The movie header sits where the first mebibyte ends inside its 64-bit duration; the whole file
    // would hold it, but a header cut in the head is not read a second time.
    constexpr qsizetype head = 1'048'576;
    const qsizetype headerAt = head - 36;
    const qsizetype fillerSize = headerAt - (ftyp().size() + 8);
    const QByteArray children = box("free", QByteArray(fillerSize - 8, '\0')) + mvhd1(1000, 5000);
    const QByteArray file = ftyp() + box("moov", children);
    ASSERT_EQ(file.indexOf("mvhd") - 4, headerAt);

    EXPECT_EQ(tavrik::audio::containers::mp4(file), microseconds(5'000'000));
    AudioFiles files;
    EXPECT_EQ(files.probe(file), std::nullopt);
}

} // namespace
} // namespace tavrik::test::audio
