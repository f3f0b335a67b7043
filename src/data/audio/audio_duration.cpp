/*
 * Finds an audio file's playing time from its container headers. The public function runs probe on
 * a pool thread; probe opens the file, and probeDevice picks a reader by the first bytes and gives
 * it a ByteSource over the stretch it needs. Failures thrown on the way become an empty result.
 */
#include "data/audio/audio_duration.h"

#include "data/audio/byte_source.h"
#include "data/audio/container_readers.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <stdexcept>

namespace tavrik::audio {

namespace {

using containers::Duration;

// Also keeps the fixed offsets read in probeDevice inside the file.
constexpr qint64 minimumFileSize = 64;
constexpr qint64 headSize = 1'048'576;
constexpr qint64 oggTailSize = 65'536;

} // namespace

namespace containers {

Duration probeDevice(QIODevice& file)
{
    const qint64 n = file.size();
    if (n < minimumFileSize)
        return std::nullopt;
    const ByteSource head(file, 0, std::min(n, headSize));
    const QString box = ascii(head, 4);
    if (box == u"ftyp" || box == u"moov") {
        // When the head already covers the whole file, a second pass would see the same bytes.
        if (const Duration fromHead = mp4(head); fromHead || head.size() >= n)
            return fromHead;
        // The movie box often sits behind the media data, past the head.
        return mp4(ByteSource(file, 0, n));
    }
    if (head[0] == 0x1A && head[1] == 0x45 && head[2] == 0xDF && head[3] == 0xA3)
        return webm(ByteSource(file, 0, n));
    if (ascii(head, 0) == u"OggS") {
        // A file of 100,000 bytes is read from offset 34,464; a shorter one than the tail from 0.
        const qint64 tail = std::min(n, oggTailSize);
        return ogg(ByteSource(file, n - tail, tail));
    }
    return std::nullopt;
}

} // namespace containers

namespace {

Duration probe(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() < minimumFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open the audio file");
    return containers::probeDevice(file);
}

} // namespace

QFuture<std::optional<std::chrono::microseconds>> probeAudioDuration(const QString& path)
{
    // The path is copied because the task outlives this call.
    return QtConcurrent::run([path]() -> Duration {
        try {
            return probe(path);
        } catch (const std::exception&) {
            // Truncated headers and unreadable files end the same way.
            return std::nullopt;
        }
    });
}

} // namespace tavrik::audio
