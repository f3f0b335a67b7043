#include "data/audio/byte_source.h"

#include "data/audio/container_readers.h"

#include <QIODevice>

#include <algorithm>

namespace tavrik::audio::containers {

namespace {

// Aligned, so a walk backwards from the end reads each window once, as a walk forwards does.
constexpr qsizetype windowSize = 16 * 1024;

} // namespace

ByteSource::ByteSource(QByteArrayView bytes)
    : m_bytes(bytes)
    , m_size(bytes.size())
{
}

ByteSource::ByteSource(QIODevice& device, qint64 start, qsizetype count)
    : m_device(&device)
    , m_start(start)
    , m_size(count)
{
}

std::uint8_t ByteSource::operator[](qsizetype at) const
{
    if (!m_device)
        return static_cast<std::uint8_t>(m_bytes[at]);
    if (at < m_windowAt || at - m_windowAt >= m_window.size())
        fetchWindow(at);
    return static_cast<std::uint8_t>(m_window[at - m_windowAt]);
}

void ByteSource::fetchWindow(qsizetype at) const
{
    if (at < 0 || at >= m_size)
        throw UnreadableHeader("read outside the audio file");
    const qsizetype windowAt = at - at % windowSize;
    const qsizetype count = std::min(windowSize, m_size - windowAt);
    if (!m_device->seek(m_start + windowAt))
        throw UnreadableHeader("cannot seek in the audio file");
    m_window.resize(count);
    const qint64 read = m_device->read(m_window.data(), count);
    // A file that shrank since its length was taken, or that cannot be read, has no trustworthy header.
    if (read <= at - windowAt) {
        m_window.clear();
        throw UnreadableHeader("cannot read the audio file");
    }
    m_window.resize(read);
    m_windowAt = windowAt;
}

} // namespace tavrik::audio::containers
