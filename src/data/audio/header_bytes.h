#pragma once

#include "data/audio/byte_source.h"
#include "data/audio/container_readers.h"

#include <cstdint>

// Fixed-width numbers out of a header. A read that would pass either end of the bytes throws
// rather than touching memory it does not own.
namespace tavrik::audio::containers::bytes {

inline void requireRange(const ByteSource& bytes, qsizetype at, qsizetype count)
{
    if (at < 0 || count < 0 || at > bytes.size() || count > bytes.size() - at)
        throw UnreadableHeader("read past the end of the header buffer");
}

inline std::uint8_t byteAt(const ByteSource& bytes, qsizetype at)
{
    requireRange(bytes, at, 1);
    return bytes[at];
}

inline std::uint64_t bigEndian(const ByteSource& bytes, qsizetype at, int width)
{
    requireRange(bytes, at, width);
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[at + i];
    return value;
}

inline std::uint64_t littleEndian(const ByteSource& bytes, qsizetype at, int width)
{
    requireRange(bytes, at, width);
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + i];
    return value;
}

// An unsigned number of any byte count, as long as it fits in 64 bits (leading zero bytes are fine).
inline std::uint64_t bigEndianUnsigned(const ByteSource& bytes, qsizetype at, qsizetype count)
{
    requireRange(bytes, at, count);
    std::uint64_t value = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (value > (UINT64_MAX >> 8))
            throw UnreadableHeader("number too wide for 64 bits");
        value = (value << 8) | bytes[at + i];
    }
    return value;
}

} // namespace tavrik::audio::containers::bytes
