/*
 * Builds small MP4, WebM and Ogg buffers in memory and passes them to the duration probe through
 * temporary files. Integer helpers feed wrappers that put an identifier and a computed size before
 * a payload, so nested calls give consistent containers. Tests that need a wrong size write that
 * header by hand instead.
 */
#pragma once

#include "async.h"
#include "data/audio/audio_duration.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>

// Tiny container files assembled byte by byte, so every test shows the exact header it reads.
namespace tavrik::test::audio {

using std::chrono::microseconds;
using Probed = std::optional<microseconds>;

// Fills from the last byte backwards, so bigEndian(0x1234, 4) gives 00 00 12 34. Bits beyond the
// width are dropped.
inline QByteArray bigEndian(std::uint64_t value, int width)
{
    QByteArray bytes(width, '\0');
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xFF);
    return bytes;
}

// Ogg stores its numbers this way round: littleEndian(7, 4) gives 07 00 00 00.
inline QByteArray littleEndian(std::uint64_t value, int width)
{
    QByteArray bytes(width, '\0');
    for (int i = 0; i < width; ++i, value >>= 8)
        bytes[i] = char(value & 0xFF);
    return bytes;
}

// --- MP4 ---

inline QByteArray box(const char* type, const QByteArray& payload)
{
    // The size field counts its own eight header bytes, so a payload of 10 bytes is written with
    // size 18.
    return bigEndian(8 + payload.size(), 4) + type + payload;
}

inline QByteArray ftyp()
{
    return box("ftyp", QByteArray("M4A ") + bigEndian(0, 4) + "isomM4A mp42");
}

// Version 0 has 32-bit times. The duration counts timescale units, so mvhd0(1000, 5000) lasts five
// seconds.
inline QByteArray mvhd0(std::uint32_t timescale, std::uint32_t duration)
{
    return box("mvhd", bigEndian(0, 4) + bigEndian(0, 8) + bigEndian(timescale, 4) + bigEndian(duration, 4) +
                           QByteArray(80, '\0'));
}

// The leading 1 selects version 1, whose dates and duration take eight bytes each, which moves the
// timescale further back.
inline QByteArray mvhd1(std::uint32_t timescale, std::uint64_t duration)
{
    return box("mvhd", bigEndian(0x01000000, 4) + bigEndian(0, 16) + bigEndian(timescale, 4) +
                           bigEndian(duration, 8) + QByteArray(80, '\0'));
}

inline QByteArray mp4File(const QByteArray& movieChildren)
{
    return ftyp() + box("moov", movieChildren);
}

// --- WebM ---

inline QByteArray id(const char* hex)
{
    return QByteArray::fromHex(hex);
}

inline QByteArray ebmlSize(std::uint64_t size)
{
    // Sizes up to 126 fit one byte, 5 becoming 85. In that form 127 would be FF, which means an
    // unknown size, so it takes the eight-byte form.
    if (size < 0x7F)
        return bigEndian(0x80 | size, 1);
    return bigEndian(0x01, 1) + bigEndian(size, 7);
}

inline QByteArray element(const char* hexId, const QByteArray& payload)
{
    return id(hexId) + ebmlSize(payload.size()) + payload;
}

// The eight-byte form with all value bits set, which EBML reads as "size not known".
inline const QByteArray unknownSize = QByteArray::fromHex("01FFFFFFFFFFFFFF");

inline QByteArray webmFile(const QByteArray& segmentChildren, bool liveSegment = false)
{
    // The header is padded so that every fixture clears the minimum file size.
    const QByteArray header =
        element("1A45DFA3", element("4282", "webm") + element("EC", QByteArray(40, '\0')));
    // A live segment states no size; its children simply follow.
    const QByteArray segment =
        liveSegment ? id("18538067") + unknownSize + segmentChildren : element("18538067", segmentChildren);
    return header + segment;
}

// Three bytes hold scales up to 16'777'215, enough for the usual 1'000'000 nanoseconds per tick.
inline QByteArray timecodeScale(std::uint64_t scale)
{
    return element("2AD7B1", bigEndian(scale, 3));
}

inline QByteArray duration8(double value)
{
    // Copies the bit pattern of the float; converting the value to an integer would write a
    // different number.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return element("4489", bigEndian(bits, 8));
}

inline QByteArray duration4(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return element("4489", bigEndian(bits, 4));
}

inline QByteArray segmentInfo(const QByteArray& children)
{
    return element("1549A966", children);
}

// Track 1, the relative time, keyframe flags, a few bytes of frame.
inline QByteArray blockData(std::int16_t relative)
{
    return QByteArray("\x81") + bigEndian(std::uint16_t(relative), 2) + QByteArray("\x80") + "frame";
}

inline QByteArray simpleBlock(std::int16_t relative)
{
    return element("A3", blockData(relative));
}

inline QByteArray cluster(std::uint64_t time, const QByteArray& blocks, bool live = false)
{
    // Two bytes limit the cluster time to 65'535. Block times are relative to it.
    const QByteArray children = element("E7", bigEndian(time, 2)) + blocks;
    return live ? id("1F43B675") + unknownSize + children : element("1F43B675", children);
}

// --- Ogg ---

inline QByteArray oggPage(std::int64_t granule, const QByteArray& packet = "opus-packet")
{
    // A 28-byte header with a single length byte for the packet, which therefore has to stay below
    // 255 bytes.
    return QByteArray("OggS") + '\0' + '\x04' + littleEndian(std::uint64_t(granule), 8) + littleEndian(7, 4) +
           littleEndian(3, 4) + littleEndian(0, 4) + '\x01' + char(packet.size()) + packet;
}

// The size is the total wanted, not the number of zeros to add.
inline QByteArray padded(const QByteArray& bytes, qsizetype size)
{
    return bytes + QByteArray(size - bytes.size(), '\0');
}

// Writes each probed buffer to a file of its own and waits for the probe's answer.
class AudioFiles {
public:
    // The counter gives each buffer a new name, so earlier files stay intact. The paths last only
    // as long as this object, whose temporary directory is removed with it.
    QString write(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("audio-%1.bin").arg(m_count++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    Probed probe(const QByteArray& bytes) { return probePath(write(bytes)); }

    Probed probePath(const QString& path) { return await(tavrik::audio::probeAudioDuration(path)); }

    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};

} // namespace tavrik::test::audio
