#include "data/audio/audio_duration.h"

#include "data/audio/container_readers.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <stdexcept>

namespace tavrik::audio {

namespace {

using containers::Duration;

constexpr qint64 minimumFileSize = 64;
constexpr qint64 headSize = 1'048'576;
constexpr qint64 oggTailSize = 65'536;

// Up to `count` bytes from `start`; the file is closed again however the read ends.
QByteArray read(const QString& path, qint64 start, qint64 count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open the audio file");
    if (!file.seek(start))
        throw std::runtime_error("cannot seek in the audio file");
    QByteArray bytes = file.read(count);
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("cannot read the audio file");
    return bytes;
}

Duration probe(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    const qint64 n = info.size();
    if (n < minimumFileSize)
        return std::nullopt;
    const QByteArray head = read(path, 0, std::min(n, headSize));
    const QString box = containers::ascii(head, 4);
    if (box == u"ftyp" || box == u"moov") {
        if (const Duration fromHead = containers::mp4(head); fromHead || head.size() >= n)
            return fromHead;
        // The movie box often sits behind the media data, past the head.
        return containers::mp4(read(path, 0, n));
    }
    if (head.startsWith("\x1A\x45\xDF\xA3"))
        return containers::webm(n > head.size() ? read(path, 0, n) : head);
    if (containers::ascii(head, 0) == u"OggS") {
        const qint64 tail = std::min(n, oggTailSize);
        return containers::ogg(read(path, n - tail, tail));
    }
    return std::nullopt;
}

} // namespace

QFuture<std::optional<std::chrono::microseconds>> probeAudioDuration(const QString& path)
{
    return QtConcurrent::run([path]() -> Duration {
        try {
            return probe(path);
        } catch (const std::exception&) {
            // Truncated headers, unreadable files and files too large to hold all end the same way.
            return std::nullopt;
        }
    });
}

} // namespace tavrik::audio
