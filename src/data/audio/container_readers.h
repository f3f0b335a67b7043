#pragma once

#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>

// The synchronous container readers behind probeAudioDuration. Every offset and size they take from a
// buffer is checked against it, since the buffers come from downloaded files.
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
QString ascii(QByteArrayView bytes, qsizetype at);

// Element identifiers are read with `mask` off so they keep their marker bit.
std::optional<Vint> readVint(QByteArrayView bytes, qsizetype at, bool mask = true);

Duration mp4(QByteArrayView bytes);
// `tail` is the end of the file; the last page whose header fits in it holds the granule position.
Duration ogg(QByteArrayView tail);
Duration webm(QByteArrayView bytes);
// The time of the latest block from `start` on, plus a frame's allowance.
Duration webmClusters(QByteArrayView bytes, qsizetype start, std::uint64_t timecodeScale);

} // namespace tavrik::audio::containers
