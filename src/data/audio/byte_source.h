#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

class QIODevice;

namespace tavrik::audio::containers {

// The bytes a container reader walks: a buffer in memory, or a stretch of an open file that is read
// in small aligned windows as the reader reaches them, so a large file costs only a window of memory
// and the bytes between the headers that are read are never fetched.
class ByteSource {
public:
    // Keeps a view: the buffer must outlive the source.
    explicit ByteSource(QByteArrayView bytes);
    // `count` bytes of a random-access device from `start` on; the device must stay open.
    ByteSource(QIODevice& device, qint64 start, qsizetype count);

    qsizetype size() const { return m_size; }

    // The byte at `at`, which the caller has checked lies inside. Throws when the device fails or
    // ends early.
    std::uint8_t operator[](qsizetype at) const;

private:
    void fetchWindow(qsizetype at) const;

    QByteArrayView m_bytes;
    QIODevice* m_device = nullptr;
    qint64 m_start = 0;
    qsizetype m_size = 0;
    mutable QByteArray m_window;
    mutable qsizetype m_windowAt = 0;
};

} // namespace tavrik::audio::containers
