/*
 * Finds the playing time of WebM audio, either from the duration stated in the Info element or,
 * failing that, from the block times. The walk skips the leading header element, enters the
 * Segment and stops at the first Info or Cluster it meets. Info yields a duration and a tick
 * length; without a usable duration, the cluster scan takes over with that tick length. Scaled
 * times are in nanoseconds and are divided by 1000 for the result. Elements that cannot be read
 * end a walk, while numbers too wide or out of range throw and end the probe.
 */
#include "data/audio/container_readers.h"

#include "data/audio/header_bytes.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tavrik::audio::containers {

namespace {

// Identifiers are written with their marker bits, which is how readElement returns them.
constexpr std::uint64_t segmentId = 0x18538067;
constexpr std::uint64_t infoId = 0x1549A966;
constexpr std::uint64_t clusterId = 0x1F43B675;
constexpr std::uint64_t timecodeScaleId = 0x2AD7B1;
constexpr std::uint64_t durationId = 0x4489;
constexpr std::uint64_t timecodeId = 0xE7;
constexpr std::uint64_t simpleBlockId = 0xA3;
constexpr std::uint64_t blockGroupId = 0xA0;
constexpr std::uint64_t blockId = 0xA1;

// Nanoseconds per tick, so one tick is a millisecond unless Info says otherwise.
constexpr std::uint64_t defaultTimecodeScale = 1'000'000;
// An eight-byte size with all 56 value bits set, which is also the largest size readVint can
// return with the mask on.
constexpr std::uint64_t unknownSize = (std::uint64_t(1) << 56) - 1;
constexpr std::int64_t lastBlockAllowanceUs = 20'000;

// One element header: where its data starts and how long the data claims to be.
struct Element {
    std::uint64_t id = 0;
    std::uint64_t size = 0;
    qsizetype data = 0;
};

// Checks only that the header itself fits. The data may run past the buffer, so callers must
// compare the size with the bytes left before reading it.
std::optional<Element> readElement(const ByteSource& bytes, qsizetype at)
{
    const auto id = readVint(bytes, at, false);
    if (!id)
        return std::nullopt;
    const auto size = readVint(bytes, at + id->length);
    if (!size)
        return std::nullopt;
    return Element{id->value, size->value, at + id->length + size->length};
}

// Where an element's data would end; sizes are at most 2^56, so this cannot overflow.
qsizetype dataEnd(const Element& element)
{
    return element.data + static_cast<qsizetype>(element.size);
}

// Rounds half away from zero; none when the value is not finite or leaves the 64-bit range.
Duration roundedMicroseconds(double micros)
{
    const double rounded = std::round(micros);
    // Written as a negated "less than" so that NaN, which fails every comparison, is rejected too.
    // The bound lies just under 2^63, which keeps the cast below defined.
    if (!(std::abs(rounded) < 9.2e18))
        return std::nullopt;
    return std::chrono::microseconds(static_cast<std::int64_t>(rounded));
}

// Assembles the big-endian bytes into an integer, then copies its bit pattern into the
// floating-point value; 0x459C4000 becomes 5000.0. Sizes other than 4 and 8 give none, which sends
// infoDuration to the cluster scan.
std::optional<double> readFloat(const ByteSource& bytes, qsizetype at, std::uint64_t size)
{
    if (size == 4) {
        const auto bits = static_cast<std::uint32_t>(bytes::bigEndian(bytes, at, 4));
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    if (size == 8) {
        const std::uint64_t bits = bytes::bigEndian(bytes, at, 8);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    return std::nullopt;
}

// The scale is applied only after the loop, because it may be stored after the duration. A child
// that runs past the buffer ends the loop, and what was gathered so far is used.
Duration infoDuration(const ByteSource& bytes, qsizetype infoStart, const Element& info)
{
    const qsizetype n = bytes.size();
    const qsizetype end = std::min(dataEnd(info), n);
    std::uint64_t scale = defaultTimecodeScale;
    std::optional<double> duration;
    qsizetype at = info.data;
    while (at < end) {
        const auto child = readElement(bytes, at);
        if (!child || child->size > static_cast<std::uint64_t>(n - child->data))
            break;
        if (child->id == timecodeScaleId)
            scale = bytes::bigEndianUnsigned(bytes, child->data, static_cast<qsizetype>(child->size));
        else if (child->id == durationId)
            duration = readFloat(bytes, child->data, child->size);
        at = dataEnd(*child);
    }
    // The scan starts at Info itself, which it steps over like any element it does not know.
    if (!duration)
        return webmClusters(bytes, infoStart, scale);
    // Ticks times nanoseconds per tick, over 1000: 5000.0 at the default scale is 5,000,000 µs, or
    // five seconds.
    return roundedMicroseconds(*duration * static_cast<double>(scale) / 1000.0);
}

// The time of a block whose track number starts at `at`, when the block is readable.
std::optional<std::int64_t> blockTime(const ByteSource& bytes, qsizetype at, std::uint64_t clusterTime)
{
    const auto track = readVint(bytes, at);
    if (!track || at + track->length + 2 > bytes.size())
        return std::nullopt;
    // Leaves room for the signed 16-bit offset, so the sum below cannot overflow.
    if (clusterTime > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() - 32768))
        throw UnreadableHeader("cluster time out of range");
    // The offset is signed: in a cluster at 5000, bytes 0xFF 0xF6 mean -10 and a block time of
    // 4990.
    const auto relative = static_cast<std::int16_t>(bytes::bigEndian(bytes, at + track->length, 2));
    return static_cast<std::int64_t>(clusterTime) + relative;
}

} // namespace

Duration webm(const ByteSource& bytes)
{
    const qsizetype n = bytes.size();
    const auto header = readElement(bytes, 0);
    if (!header)
        return std::nullopt;
    // The first element is skipped without checking its identifier; the second must be the
    // Segment.
    const auto segment = readElement(bytes, dataEnd(*header));
    if (!segment || segment->id != segmentId)
        return std::nullopt;
    // The segment's own size is ignored: live recordings leave it unknown.
    qsizetype at = segment->data;
    while (at < n) {
        const auto child = readElement(bytes, at);
        if (!child)
            return std::nullopt;
        if (child->id == infoId)
            return infoDuration(bytes, at, *child);
        // A Cluster before any Info leaves no scale to read, so the default applies.
        if (child->id == clusterId)
            return webmClusters(bytes, at, defaultTimecodeScale);
        at = dataEnd(*child);
    }
    return std::nullopt;
}

// Clusters and their children are visited in one flat loop, with clusterTime carrying the latest
// timecode to the blocks after it. The highest time is kept, not the one read last, so blocks may
// be out of order. `last` starts at -1, so negative times are ignored and -1 at the end means no
// block was found.
Duration webmClusters(const ByteSource& bytes, qsizetype start, std::uint64_t timecodeScale)
{
    const qsizetype n = bytes.size();
    std::uint64_t clusterTime = 0;
    std::int64_t last = -1;
    const auto consider = [&](std::optional<std::int64_t> time) {
        if (time && *time > last)
            last = *time;
    };
    qsizetype at = start;
    while (at >= 0 && at < n) {
        const auto element = readElement(bytes, at);
        if (!element)
            break;
        if (element->id == clusterId) {
            // Entered whatever its size says: live clusters do not give one.
            at = element->data;
            continue;
        }
        if (element->id == timecodeId) {
            // Clamped so that a timecode running past the buffer does not throw and end the probe.
            const qsizetype available = std::min<std::uint64_t>(element->size, n - element->data);
            clusterTime = bytes::bigEndianUnsigned(bytes, element->data, available);
        } else if (element->id == simpleBlockId) {
            consider(blockTime(bytes, element->data, clusterTime));
        } else if (element->id == blockGroupId) {
            // Only the group's first child is examined, and it counts only if it is a Block.
            const auto first = readElement(bytes, element->data);
            if (first && first->id == blockId)
                consider(blockTime(bytes, first->data, clusterTime));
        }
        // An element of unknown size other than a Cluster has no end to jump to.
        if (element->size >= unknownSize)
            break;
        at = dataEnd(*element);
    }
    if (last < 0)
        return std::nullopt;
    std::int64_t ticks = 0;
    // The scale is compared first because the cast would turn a larger value negative. With 4990
    // ticks at the default scale the result is 4,990,000 µs plus the allowance, 5,010,000 µs.
    if (timecodeScale > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
        __builtin_mul_overflow(last, static_cast<std::int64_t>(timecodeScale), &ticks))
        return std::nullopt;
    const Duration time = roundedMicroseconds(static_cast<double>(ticks) / 1000.0);
    if (!time)
        return std::nullopt;
    return *time + std::chrono::microseconds(lastBlockAllowanceUs);
}

} // namespace tavrik::audio::containers
