/*
 * Hands damaged headers straight to the container readers, without files or the probe. A helper
 * turns a reader's result or its refusal into one comparable value, which the table of crafted
 * cases checks exactly. A second test damages valid buffers in bulk and asks only that the readers
 * return, and a third checks the variable-length integers WebM is built from.
 */
#include "audio_files.h"
#include "data/audio/container_readers.h"

#include <functional>
#include <variant>

namespace tavrik::test::audio {
namespace {

namespace containers = tavrik::audio::containers;

using Reader = std::function<containers::Duration(QByteArrayView)>;

// What a reader made of a buffer: a duration, none, or a header it refused to read.
struct Unreadable {
    // Carries no data, so two refusals compare equal and EXPECT_EQ works on the whole outcome.
    bool operator==(const Unreadable&) const = default;
};
using Outcome = std::variant<Probed, Unreadable>;

Outcome outcome(const Reader& reader, QByteArrayView bytes)
{
    // Catches only the refusal that readers are allowed to raise. Another exception leaves this
    // function and fails the test.
    try {
        return reader(bytes);
    } catch (const containers::UnreadableHeader&) {
        return Unreadable{};
    }
}

const Reader mp4 = [](QByteArrayView bytes) { return containers::mp4(bytes); };
const Reader webm = [](QByteArrayView bytes) { return containers::webm(bytes); };
const Reader ogg = [](QByteArrayView bytes) { return containers::ogg(bytes); };

struct CorruptCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    Reader reader;
    QByteArray bytes;
    // Either none or Unreadable. The two are kept apart, so a reader that changes from one to the
    // other fails its case.
    Outcome expected;
};

class CorruptHeaders : public testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptHeaders, GiveNoDuration)
{
    EXPECT_EQ(outcome(GetParam().reader, GetParam().bytes), GetParam().expected);
}

// Typed as Probed, so each row states the "no duration" alternative of Outcome.
const Probed none = std::nullopt;

// In the MP4 rows a size of 1 means that a 64-bit size follows the type, which is how huge and
// negative sizes get in. mp4HeaderPastTheBuffer keeps 38 bytes of the mvhd box: 8 of header, 4 of
// version and flags, 16 of dates and 4 of timescale leave 6 of the 8 duration bytes. The WebM rows
// announce more bytes than are present, use integers wider than eight bytes, or give durations too
// large to represent. The last Ogg row does the latter with its granule.
INSTANTIATE_TEST_SUITE_P(
    Crafted, CorruptHeaders,
    testing::Values(
        CorruptCase{"mp4HugeBoxBeforeMovie", mp4,
                    ftyp() + bigEndian(0xFFFFFFFF, 4) + "mdat" + box("moov", mvhd0(1, 1)), none},
        CorruptCase{"mp4MaximalLargeSize", mp4,
                    ftyp() + bigEndian(1, 4) + "mdat" + bigEndian(0x7FFFFFFFFFFFFFFF, 8) +
                        box("moov", mvhd0(1, 1)),
                    none},
        CorruptCase{"mp4NegativeLargeSize", mp4,
                    ftyp() + bigEndian(1, 4) + "mdat" + bigEndian(std::uint64_t(-8), 8) +
                        box("moov", mvhd0(1, 1)),
                    none},
        CorruptCase{"mp4NegativeLargeSizeMovie", mp4,
                    bigEndian(1, 4) + "moov" + bigEndian(std::uint64_t(INT64_MIN), 8) + mvhd0(1, 1), none},
        CorruptCase{"mp4LargeSizeCutShort", mp4, bigEndian(1, 4) + "free" + "1234", none},
        CorruptCase{"mp4ZeroSizeChild", mp4, box("moov", bigEndian(0, 4) + "trak" + QByteArray(40, '\0')),
                    none},
        CorruptCase{"mp4TinyChild", mp4, box("moov", bigEndian(4, 4) + "trak" + QByteArray(40, '\0')), none},
        CorruptCase{"mp4ChildPastTheMovie", mp4, box("moov", bigEndian(0xFFFFFFF0, 4) + "trak") + mvhd0(1, 1),
                    none},
        CorruptCase{"mp4OverflowingDuration", mp4, mp4File(mvhd1(1, UINT64_MAX)), none},
        CorruptCase{"mp4HeaderPastTheBuffer", mp4, mp4File(mvhd1(1000, 5000)).first(ftyp().size() + 8 + 38),
                    Unreadable{}},
        CorruptCase{"webmEmpty", webm, QByteArray(), none},
        CorruptCase{"webmZeroByteId", webm, QByteArray(64, '\0'), none},
        CorruptCase{"webmHeaderSizePastTheEnd", webm, id("1A45DFA3") + unknownSize + QByteArray(16, '\x01'),
                    none},
        CorruptCase{"webmSegmentSizeCut", webm, element("1A45DFA3", "") + id("18538067") + "\x01\xFF", none},
        CorruptCase{
            "webmHugeChildSkipsPastTheEnd", webm,
            webmFile(id("1654AE6B") + ebmlSize((std::uint64_t(1) << 56) - 2) + segmentInfo(duration8(5.0))),
            none},
        CorruptCase{"webmInfoChildPastTheEnd", webm,
                    webmFile(id("1549A966") + unknownSize + id("4489") + ebmlSize(1000) + "12345678"), none},
        CorruptCase{"webmTimecodeTooWide", webm,
                    webmFile(element("1F43B675", element("E7", QByteArray(9, '\x7F')) + simpleBlock(0))),
                    Unreadable{}},
        CorruptCase{"webmScaleTooWide", webm, webmFile(segmentInfo(element("2AD7B1", QByteArray(9, '\x7F')))),
                    Unreadable{}},
        CorruptCase{"webmBlockCutAfterTrack", webm,
                    webmFile(cluster(10, id("A3") + ebmlSize(6) + id("8100"))), none},
        CorruptCase{"webmBlockTrackCut", webm, webmFile(cluster(10, id("A3") + ebmlSize(6) + "\x40")), none},
        CorruptCase{"webmGroupBlockCut", webm, webmFile(cluster(10, element("A0", id("A1") + ebmlSize(9)))),
                    none},
        CorruptCase{
            "webmOverflowingScale", webm,
            webmFile(segmentInfo(element("2AD7B1", bigEndian(UINT64_MAX, 8))) + cluster(10, simpleBlock(0))),
            none},
        CorruptCase{"webmEndlessDuration", webm, webmFile(segmentInfo(duration8(1e300))), none},
        CorruptCase{"oggShorterThanAPageHeader", ogg, QByteArray("OggS") + QByteArray(22, '\x01'), none},
        CorruptCase{"oggNoCapture", ogg, QByteArray(200, 'x'), none},
        CorruptCase{"oggOverflowingGranule", ogg, oggPage(INT64_MAX), none}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct ValidBuffer {
    const char* name;
    Reader reader;
    QByteArray bytes;
};

// Every prefix and every single-byte corruption of a valid header: the readers must stay inside the
// buffer and come back, whatever they answer.
TEST(CorruptHeaders, TruncatedAndFlippedBuffersStayInBounds)
{
    // Each buffer takes another way through a reader: both mvhd versions, a box with a 64-bit
    // size, a duration from the segment info, one from block times in a live segment, and two Ogg
    // pages. In webmBlocks the duration element has two bytes, which is no float width, so the
    // blocks have to supply the time.
    const std::vector<ValidBuffer> buffers{
        {"mp4v0", mp4, mp4File(box("iods", "ab") + mvhd0(1000, 5000))},
        {"mp4v1", mp4, ftyp() + bigEndian(1, 4) + "free" + bigEndian(16, 8) + box("moov", mvhd1(1000, 5000))},
        {"webmInfo", webm, webmFile(segmentInfo(timecodeScale(1'000'000) + duration4(5000.0f)))},
        {"webmBlocks", webm,
         webmFile(segmentInfo(element("4489", "ab")) +
                      cluster(4980, simpleBlock(0) + element("A0", element("A1", blockData(3)))),
                  true)},
        {"ogg", ogg, oggPage(48'000) + oggPage(480'000)},
    };
    for (const ValidBuffer& buffer : buffers) {
        SCOPED_TRACE(buffer.name);
        // The intact buffer must give a duration first. Otherwise the damaged copies might all
        // stop at an early check and never reach the deeper parsing.
        ASSERT_TRUE(std::holds_alternative<Probed>(outcome(buffer.reader, buffer.bytes)));
        ASSERT_TRUE(std::get<Probed>(outcome(buffer.reader, buffer.bytes)).has_value());
        // Starts with an empty view and ends one byte short of the full buffer. The results are
        // ignored, since a shortened file may still hold a readable duration.
        for (qsizetype length = 0; length < buffer.bytes.size(); ++length)
            outcome(buffer.reader, QByteArrayView(buffer.bytes).first(length));
        for (qsizetype at = 0; at < buffer.bytes.size(); ++at) {
            // Zero, one, the largest positive signed byte, the sign bit alone and all bits set:
            // values that turn sizes into nothing, tiny, huge or negative ones.
            for (const char value : {'\x00', '\x01', '\x7F', '\x80', '\xFF'}) {
                // A fresh copy for each value, so only one byte differs from the valid buffer at a
                // time.
                QByteArray flipped = buffer.bytes;
                flipped[at] = value;
                outcome(buffer.reader, flipped);
            }
        }
    }
}

// The expected pair is the value and the number of bytes it took; nullopt stands for input that
// holds no complete integer. With mask set, the length marker is removed from the value.
struct VintCase {
    const char* hex;
    bool mask;
    std::optional<std::pair<std::uint64_t, int>> expected;
};

TEST(CorruptHeaders, VariableLengthIntegers)
{
    // The position of the first set bit gives the length: 40 02 starts with 0100, so it takes two
    // bytes, and without the marker the value is 2. Element ids such as 1A45DFA3 are read unmasked
    // and keep the marker. 00FF has no marker in its first byte, while 40 and 01FFFF announce two
    // and eight bytes but end early.
    const std::vector<VintCase> cases{
        {"81", true, std::pair<std::uint64_t, int>{1, 1}},
        {"4002", true, std::pair<std::uint64_t, int>{2, 2}},
        {"1A45DFA3", false, std::pair<std::uint64_t, int>{0x1A45DFA3, 4}},
        {"01FFFFFFFFFFFFFF", true, std::pair<std::uint64_t, int>{(std::uint64_t(1) << 56) - 1, 8}},
        {"00FF", true, std::nullopt},
        {"40", true, std::nullopt},
        {"01FFFF", true, std::nullopt},
        {"", true, std::nullopt},
    };
    for (const VintCase& c : cases) {
        SCOPED_TRACE(c.hex);
        const auto vint = containers::readVint(QByteArray::fromHex(c.hex), 0, c.mask);
        // Stops the case on a mismatch, so the expected pair is read below only when it exists.
        ASSERT_EQ(vint.has_value(), c.expected.has_value());
        if (vint) {
            EXPECT_EQ(vint->value, c.expected->first);
            EXPECT_EQ(vint->length, c.expected->second);
        }
    }
    // Position 2 is just past the two bytes and -1 lies before them; both must give no value
    // instead of a read outside the buffer.
    EXPECT_EQ(containers::readVint(QByteArray::fromHex("8181"), 2), std::nullopt);
    EXPECT_EQ(containers::readVint(QByteArray::fromHex("8181"), -1), std::nullopt);
}

} // namespace
} // namespace tavrik::test::audio
