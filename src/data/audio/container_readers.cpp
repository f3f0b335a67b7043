/*
 * Finds the playing time of MP4 and Ogg audio from raw bytes, and supplies the variable-length
 * integer reader that the WebM code builds on. For MP4 it walks the top-level boxes to the movie
 * box, then that box's children to the movie header; for Ogg it searches backwards for a page
 * header. Both end in the same conversion from a tick count and a rate to microseconds. None means
 * no usable time was found, while a fixed-width read past the bytes throws UnreadableHeader.
 */
#include "data/audio/container_readers.h"

#include "data/audio/header_bytes.h"

#include <algorithm>
#include <limits>

namespace tavrik::audio::containers {

namespace {

// Granule positions are taken as 48 kHz samples, the rate Opus uses in Ogg; no stream header is
// consulted.
constexpr std::int64_t oggTicksPerSecond = 48'000;

// value × 1,000,000 ÷ divisor without overflowing on the way; none when the result leaves the range.
Duration scaledMicroseconds(std::uint64_t value, std::uint64_t divisor)
{
    // The divisor must not be zero. A 64-bit value times 1,000,000 can need 84 bits, hence the
    // wide product. The division drops the fraction: 1 over 3 gives 333,333.
    const unsigned __int128 micros = static_cast<unsigned __int128>(value) * 1'000'000u / divisor;
    if (micros > static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return std::chrono::microseconds(static_cast<std::int64_t>(micros));
}

// `c` is the start of the box, so the version byte follows a 4-byte size and a 4-byte type.
// Version 1 stores two timestamps in 8 bytes each instead of 4, which moves the timescale from
// offset 20 to 28.
Duration movieHeader(const ByteSource& bytes, qsizetype c)
{
    const int version = bytes::byteAt(bytes, c + 8);
    std::uint64_t timescale = 0;
    std::uint64_t duration = 0;
    if (version == 1) {
        timescale = bytes::bigEndian(bytes, c + 28, 4);
        // Throws when the buffer ends inside the duration: the header is cut, and no longer read helps.
        duration = bytes::bigEndian(bytes, c + 32, 8);
    } else {
        timescale = bytes::bigEndian(bytes, c + 20, 4);
        duration = bytes::bigEndian(bytes, c + 24, 4);
    }
    if (timescale == 0)
        return std::nullopt;
    return scaledMicroseconds(duration, timescale);
}

Duration movieChildren(const ByteSource& bytes, qsizetype c, qsizetype end)
{
    while (c + 8 <= end) {
        const std::uint64_t size = bytes::bigEndian(bytes, c, 4);
        if (ascii(bytes, c + 4) == u"mvhd" && c + 32 <= end)
            return movieHeader(bytes, c);
        // A size below the 8-byte header, zero included, ends the walk; a zero step would repeat
        // the same box forever.
        if (size < 8)
            return std::nullopt;
        c += static_cast<qsizetype>(size);
    }
    return std::nullopt;
}

} // namespace

QString ascii(const ByteSource& bytes, qsizetype at)
{
    if (at < 0 || at > bytes.size() - 4)
        return {};
    QString text(4, QChar());
    for (int i = 0; i < 4; ++i)
        text[i] = QChar(bytes[at + i]);
    return text;
}

std::optional<Vint> readVint(const ByteSource& bytes, qsizetype at, bool mask)
{
    if (at < 0 || at >= bytes.size())
        return std::nullopt;
    const std::uint8_t first = bytes[at];
    // Without a marker bit the loop below would never end.
    if (first == 0)
        return std::nullopt;
    int length = 1;
    std::uint8_t marker = 0x80;
    while (!(first & marker)) {
        marker >>= 1;
        ++length;
    }
    if (length > bytes.size() - at)
        return std::nullopt;
    // Bytes 0x40 0x02 have length 2: masked they give 2, unmasked 0x4002.
    std::uint64_t value = mask ? (first & (marker - 1)) : first;
    for (int i = 1; i < length; ++i)
        value = value * 256 + bytes[at + i];
    return Vint{value, length};
}

Duration mp4(const ByteSource& bytes)
{
    const qsizetype n = bytes.size();
    qsizetype p = 0;
    while (p + 8 <= n) {
        const std::uint32_t size32 = static_cast<std::uint32_t>(bytes::bigEndian(bytes, p, 4));
        const QString type = ascii(bytes, p + 4);
        std::int64_t size = size32;
        qsizetype header = 8;
        // Size 1 announces a 64-bit size after the type; size 0 means the box runs to the end.
        if (size32 == 1 && p + 16 <= n) {
            size = static_cast<std::int64_t>(bytes::bigEndian(bytes, p + 8, 8));
            header = 16;
        } else if (size32 == 0) {
            size = n - p;
        }
        if (type == u"moov") {
            // A movie box cut off by the buffer is still searched up to the last byte present, so
            // this comes before the check that rejects such boxes.
            const qsizetype end = size < 0 ? std::max<qsizetype>(p + size, 0) : (size > n - p ? n : p + size);
            return movieChildren(bytes, p + header, end);
        }
        // A box that ends beyond the buffer leaves nothing more to walk.
        if (size < 8 || size > n - p)
            return std::nullopt;
        p += size;
    }
    return std::nullopt;
}

Duration ogg(const ByteSource& tail)
{
    // 27 bytes is the fixed part of an Ogg page header, so the reads below stay in range; a
    // shorter tail skips the loop.
    for (qsizetype at = tail.size() - 27; at >= 0; --at) {
        if (tail[at] != 'O' || tail[at + 1] != 'g' || tail[at + 2] != 'g' || tail[at + 3] != 'S')
            continue;
        const auto granule = static_cast<std::int64_t>(bytes::littleEndian(tail, at + 6, 8));
        // Ogg uses -1 for a page on which no packet ends. The search does not go on to an earlier
        // page.
        if (granule <= 0)
            return std::nullopt;
        return scaledMicroseconds(static_cast<std::uint64_t>(granule), oggTicksPerSecond);
    }
    return std::nullopt;
}

} // namespace tavrik::audio::containers
