/*
 * Packs archives into a temporary folder, unpacks them and looks at what is on disk afterwards. A
 * refusal is checked from two sides, by the UpdateError with its text and by the absence of the
 * refused entry or of those after it; nothing is claimed about entries that came earlier. The last
 * tests call the rules for link targets and entry paths directly, without an archive.
 */
#include "data/update/archive_unpacker.h"
#include "data/update/folder_links.h"
#include "data/update/update_error.h"

#include "archive_builder.h"
#include "file_size_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace tavrik::update {
namespace {

using test::ArchiveEntry;
using Kind = ArchiveEntry::Kind;

class ArchiveUnpackerTest : public ::testing::Test {
protected:
    // The archive sits beside the target folder, so an escaping entry would land in `root`.
    QString unpack(const std::vector<ArchiveEntry>& entries,
                   test::ArchiveFormat format = test::ArchiveFormat::Zip)
    {
        const QString zip = root.filePath("update.zip");
        QFile file(zip);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::archiveOf(entries, format));
        // Closing flushes Qt's write buffer, without which unpackArchive could open an incomplete
        // file under the same path.
        file.close();
        unpackArchive(zip, target());
        return target();
    }
    // Neither this folder nor its parent is made by the fixture, so the unpacking has to create
    // both. Being two levels below root, it also makes "../../escaped" land exactly on root's
    // "escaped".
    QString target() const { return root.filePath("work/unpacked"); }

    QTemporaryDir root;
};

TEST_F(ArchiveUnpackerTest, UnpacksFilesFoldersLinksAndModes)
{
    // There are no entries for the folders lib and notes, so they must be made on the way to their
    // files.
    const QString folder = unpack({{"tavrik/", {}, Kind::Folder},
                                   {"tavrik/tavrik", "#!program", Kind::File, {}, 0755},
                                   {"tavrik/lib/libx.so.1", "lib"},
                                   {"tavrik/lib/libx.so", {}, Kind::Link, "libx.so.1"},
                                   {"tavrik/notes/ünïcode.txt", "text"}});
    QFile program(folder + "/tavrik/tavrik");
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), "#!program");
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    // symLinkTarget gives an absolute path even for a link stored as a relative one, hence the
    // absolute path on the other side.
    EXPECT_EQ(QFileInfo(folder + "/tavrik/lib/libx.so").symLinkTarget(),
              QFileInfo(folder + "/tavrik/lib/libx.so.1").absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(folder + "/tavrik/notes/ünïcode.txt"));
}

TEST_F(ArchiveUnpackerTest, EntriesThatWouldLandOutsideAreRefused)
{
    struct Case {
        const char* name;
        ArchiveEntry entry;
        test::ArchiveFormat format = test::ArchiveFormat::Zip;
    };
    // The place where several cases would land, either by naming it outright or by climbing:
    // "a/../../../escaped" goes one step down and three up, which is two above the target.
    const QString outside = root.filePath("escaped");
    const std::vector<Case> cases{
        {"absolute path", {outside, "x"}},
        {"parent step", {"../../escaped", "x"}},
        {"parent step inside", {"a/../../../escaped", "x"}},
        {"link to an absolute path", {"escaped", {}, Kind::Link, outside}},
        {"link in a folder to an absolute path", {"top/escaped", {}, Kind::Link, outside}},
        {"link upwards", {"sub/escaped", {}, Kind::Link, "../../x"}},
        {"link that climbs after a step down", {"top/escaped", {}, Kind::Link, "sub/../../../x"}},
        {"hard link upwards", {"escaped", {}, Kind::HardLink, "../../update.zip"}, test::ArchiveFormat::Tar},
        {"absolute path in a tar", {outside, "x"}, test::ArchiveFormat::Tar},
    };
    for (const Case& c : cases) {
        // Without this, a file left by one case could be taken for the work of the next.
        QDir(target()).removeRecursively();
        try {
            // The first entry gets the unpacking under way before the bad one arrives, and the
            // last shows that it stops there instead of skipping the bad entry and going on.
            unpack({{"ok.txt", "fine"}, c.entry, {"after.txt", "never"}}, c.format);
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const UpdateError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("Could not unpack the update: "))
                << c.name;
        }
        EXPECT_FALSE(QFileInfo::exists(outside)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(target() + "/after.txt")) << c.name;
    }
}

TEST_F(ArchiveUnpackerTest, ADamagedArchiveIsRefusedWithTheReason)
{
    const QString zip = root.filePath("update.zip");
    QFile file(zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A zip ends with its central directory, so keeping only the first 100 bytes loses that end.
    file.write(test::zipArchive({{"tavrik", QByteArray(5000, 'p')}}).left(100));
    file.close();
    try {
        unpackArchive(zip, target());
        FAIL() << "not refused";
    } catch (const UpdateError& error) {
        // The words after the prefix are not fixed here; a longer text than the prefix shows that
        // some reason follows it.
        EXPECT_GT(QString::fromUtf8(error.what()).size(), QString("Could not unpack the update: ").size());
    }
}

TEST_F(ArchiveUnpackerTest, AFailedWriteStopsTheUnpackingWithItsReason)
{
    const QString zip = root.filePath("update.zip");
    QFile file(zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first entry is four times the limit set below, so its write breaks off part way. The
    // archive is written and closed before the limit begins, which leaves only the unpacking to
    // run into it.
    file.write(test::zipArchive({{"tavrik", QByteArray(256 * 1024, 'p')}, {"after.txt", "never"}}));
    file.close();
    // As a full disk would, the file system takes the first 64 KiB of the entry and no more. libarchive
    // reports such a write only as a warning, and on a full disk the file's size can still be set at
    // the entry's end, so the reason must come from the write itself.
    const test::FileSizeLimit limit(64 * 1024);
    try {
        unpackArchive(zip, target());
        FAIL() << "a cut file passed for an unpacked one";
    } catch (const UpdateError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("Could not unpack the update: "));
        // EFBIG is what a write past the file size limit reports, so finding its text shows that
        // the reason was taken from the failed write and not from a later step.
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .contains(QStringLiteral("Write failed (%1)").arg(std::strerror(EFBIG))))
            << error.what();
    }
    EXPECT_FALSE(QFileInfo::exists(target() + "/after.txt"));
}

// Sparse entries make archives of a few kilobytes that unpack to gigabytes, as a crafted one would.
TEST_F(ArchiveUnpackerTest, AnArchiveThatUnpacksPastItsLimitsIsRefusedBeforeThoseBytesAreWritten)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    const auto sparse = [](const char* path, qint64 size) {
        return ArchiveEntry{path, "data", Kind::File, {}, 0644, size};
    };
    struct Case {
        const char* name;
        std::vector<ArchiveEntry> entries;
        QString reason;
        // The entry past a limit, which must not be on disk.
        const char* refused;
    };
    // In the last case each entry is under 256 MiB. Four of them make 1000 MiB and the fifth would
    // bring 1250, past the 1024 of the whole, so 5.bin is the one refused. The 2 GB entry breaks
    // both limits, and the message names that of the entry.
    const std::vector<Case> cases{
        {"a 2 GB entry",
         {sparse("big.bin", 2'000'000'000)},
         "the entry \"big.bin\" is larger than 256 MiB",
         "big.bin"},
        {"one byte past the limit of an entry",
         {sparse("big.bin", maxUnpackedEntryBytes + 1)},
         "the entry \"big.bin\" is larger than 256 MiB",
         "big.bin"},
        {"entries that together pass the limit of the whole",
         {sparse("1.bin", 250 * mebibyte), sparse("2.bin", 250 * mebibyte), sparse("3.bin", 250 * mebibyte),
          sparse("4.bin", 250 * mebibyte), sparse("5.bin", 250 * mebibyte)},
         "the update unpacks to more than 1 GiB",
         "5.bin"},
    };
    for (const Case& c : cases) {
        QDir(target()).removeRecursively();
        try {
            unpack(c.entries, test::ArchiveFormat::Tar);
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.what(), ("Could not unpack the update: " + c.reason).toStdString()) << c.name;
        }
        // The size must be checked before the file is created, as even an empty or partial file
        // would fail this.
        EXPECT_FALSE(QFileInfo::exists(target() + "/" + c.refused)) << c.name;
    }
}

TEST_F(ArchiveUnpackerTest, AnArchiveAtItsLimitsIsUnpackedWhole)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    // The sizes add up to exactly 1 GiB: 256 for the program, three times 255 and a last 3 make
    // 1024 MiB. The largest entry and the whole both sit on their limits, so a check that refused
    // equality would fail here.
    std::vector<ArchiveEntry> entries{{"tavrik", "program", Kind::File, {}, 0755, maxUnpackedEntryBytes}};
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
        entries.push_back({name, "data", Kind::File, {}, 0644, maxUnpackedEntryBytes - mebibyte});
    entries.push_back({"rest.bin", "data", Kind::File, {}, 0644, 3 * mebibyte});
    const QString folder = unpack(entries, test::ArchiveFormat::Tar);
    EXPECT_EQ(QFileInfo(folder + "/tavrik").size(), maxUnpackedEntryBytes);
    EXPECT_EQ(QFileInfo(folder + "/rest.bin").size(), 3 * mebibyte);
}

TEST(LinkTargets, StayInsideOnlyWhenTheyClimbNoHigherThanTheirFolderAndNeverAfterAStepDown)
{
    struct Case {
        const char* link;
        const char* target;
        bool inside;
    };
    // The climb is measured from the folder that holds the link: one step up is allowed in "lib",
    // two in "a/b". "b/../x" is refused although it reads as staying inside, because b could
    // itself be a link and the step up would then start from wherever it points. An empty target,
    // a drive letter and a backslash are refused as well.
    const std::vector<Case> cases{
        {"lib/libx.so", "libx.so.1", true},
        {"lib/libx.so", "../bin/./x", true},
        {"a/b/link", "../../c", true},
        {"top/data", "../x", true},
        // The same link once its top folder is what is copied.
        {"data", "../x", false},
        {"a/b/link", "../../../c", false},
        {"link", "/etc/passwd", false},
        {"top/link", "/x", false},
        {"a/link", "b/../x", false},
        {"link", "", false},
        {"link", "C:/x", false},
        {"a/link", "..\\x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linkStaysInside(c.link, c.target), c.inside) << c.link << " -> " << c.target;
}

TEST(EntryPaths, StayInsideOnlyWhenTheyNeverClimbAboveTheFolder)
{
    // Unlike a link target, an entry path may step up after a step down as long as its depth never
    // falls below zero: "a/./b/../c" goes 1, 2, 1, 2.
    for (const char* inside : {"a", "a/b", "./a", "a/../b", "a/./b/../c"})
        EXPECT_TRUE(staysInside(inside)) << inside;
    // "a/../.." goes 1, 0, -1 and so leaves the folder. The empty path, absolute paths, and those
    // with backslashes or a drive letter are refused too.
    for (const char* outside : {"", "/a", "..", "../a", "a/../..", "a\\..\\..\\b", "C:/x"})
        EXPECT_FALSE(staysInside(outside)) << outside;
}

} // namespace
} // namespace tavrik::update
