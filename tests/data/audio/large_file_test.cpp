#include "audio_files.h"
#include "data/audio/container_readers.h"

#include <QIODevice>

namespace tavrik::test::audio {
namespace {

constexpr qint64 threeGiB = qint64(3) << 30;

// A file as the probe sees it, counting every byte that is read from it.
class CountingFile final : public QIODevice {
public:
    explicit CountingFile(const QString& path)
        : m_file(path)
    {
        m_file.open(QIODevice::ReadOnly);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file.size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_file.seek(pos); }

    qint64 bytesRead = 0;
    qint64 largestRead = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 read = m_file.read(data, maxSize);
        bytesRead += std::max<qint64>(read, 0);
        largestRead = std::max(largestRead, read);
        return read;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile m_file;
};

// A sparse file of three gibibytes: `head` at the start, `tail` at the very end, holes between.
QString sparseFile(AudioFiles& files, const QByteArray& head, const QByteArray& tail)
{
    const QString path = files.write(head);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_TRUE(file.resize(threeGiB - tail.size()));
    EXPECT_TRUE(file.seek(threeGiB - tail.size()));
    EXPECT_EQ(file.write(tail), tail.size());
    return path;
}

struct LargeCase {
    const char* name;
    QByteArray head;
    QByteArray tail;
};

class LargeFile : public testing::TestWithParam<LargeCase> {};

TEST_P(LargeFile, IsProbedFromItsHeadersAlone)
{
    AudioFiles files;
    const QString path = sparseFile(files, GetParam().head, GetParam().tail);
    CountingFile file(path);
    ASSERT_EQ(file.size(), threeGiB);

    EXPECT_EQ(tavrik::audio::containers::probeDevice(file), microseconds(5'000'000));
    EXPECT_LE(file.bytesRead, 128 * 1024);
    EXPECT_LE(file.largestRead, 64 * 1024);
}

// Media data that fills the file up to the movie box at its end.
QByteArray mediaDataBefore(qint64 tailSize)
{
    return ftyp() + bigEndian(1, 4) + "mdat" + bigEndian(threeGiB - tailSize - ftyp().size(), 8);
}

const QByteArray movie = box("moov", box("iods", "ab") + mvhd0(1000, 5000));

// An element of `size` bytes whose data is the hole in the middle of the file.
QByteArray voidElement(qint64 size)
{
    return id("EC") + bigEndian(0x01, 1) + bigEndian(size, 7);
}

QByteArray liveWebmHead(const QByteArray& beforeHole, qint64 tailSize)
{
    const QByteArray start = webmFile(beforeHole, true);
    return start + voidElement(threeGiB - tailSize - start.size() - 9);
}

const QByteArray lastCluster = cluster(4980, simpleBlock(0));

INSTANTIATE_TEST_SUITE_P(
    Sparse, LargeFile,
    testing::Values(LargeCase{"mp4MovieAtTheEnd", mediaDataBefore(movie.size()), movie},
                    LargeCase{"webmDuration", webmFile(segmentInfo(duration8(5000.0))), {}},
                    LargeCase{"webmLatestBlockAtTheEnd",
                              liveWebmHead(cluster(0, simpleBlock(100)), lastCluster.size()), lastCluster},
                    LargeCase{"oggLastPage", oggPage(48'000), oggPage(240'000)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tavrik::test::audio
