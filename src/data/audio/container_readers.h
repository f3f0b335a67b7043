#pragma once

#include "data/audio/byte_source.h"

#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>

class QIODevice;

// The synchronous container readers behind probeAudioDuration. Every offset and size they take from the
// bytes is checked against them, since the bytes come from downloaded files. Each reader also takes a
// buffer in memory.
namespace tavrik::audio::containers {

using Duration = std::optional<std::chrono::microseconds>;

// A header that cannot be read at all: it ends the whole probe with no result, where a plain none
// from a reader may still be retried on more of the file.
class UnreadableHeader : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An EBML variable-length integer: its value and how many bytes it took (1 to 8).
struct Vint {
    std::uint64_t value = 0;
    int length = 0;
};

// The four bytes at `at` as text, one character per byte; "" when fewer than four remain.
QString ascii(const ByteSource& bytes, qsizetype at);

// Element identifiers are read with `mask` off so they keep their marker bit.
std::optional<Vint> readVint(const ByteSource& bytes, qsizetype at, bool mask = true);
inline std::optional<Vint> readVint(QByteArrayView bytes, qsizetype at, bool mask = true)
{
    return readVint(ByteSource(bytes), at, mask);
}

Duration mp4(const ByteSource& bytes);
// `tail` is the end of the file; the last page whose header fits in it holds the granule position.
Duration ogg(const ByteSource& tail);
Duration webm(const ByteSource& bytes);
// The time of the latest block from `start` on, plus a frame's allowance.
Duration webmClusters(const ByteSource& bytes, qsizetype start, std::uint64_t timecodeScale);

inline Duration mp4(QByteArrayView bytes)
{
    return mp4(ByteSource(bytes));
}
inline Duration ogg(QByteArrayView tail)
{
    return ogg(ByteSource(tail));
}
inline Duration webm(QByteArrayView bytes)
{
    return webm(ByteSource(bytes));
}

// The whole probe over an open, random-access file: only the headers it needs are read.
Duration probeDevice(QIODevice& file);

} // namespace tavrik::audio::containers
