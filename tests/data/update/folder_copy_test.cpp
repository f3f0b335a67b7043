/*
 * Runs copyFolderOver on real folders in a temporary directory and judges it by what is on disk
 * afterwards. The fixture lays out a new version and an installed one whose entries clash in kind.
 * The tests let the copy succeed, cut a write short with a file-size limit, or make one rename
 * fail through the move function given as third argument. Both failure tests take a snapshot with
 * contentsOf before the call and compare it after, so a half-done replacement shows as a differing
 * map.
 */
#include "test_files.h"

#include "data/update/folder_copy.h"
#include "data/update/update_error.h"

#include "file_size_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace tavrik::update {
namespace {

// Everything under a folder as it is on disk: a link by its text, a file by its bytes.
std::map<QString, QByteArray> contentsOf(const QString& folder)
{
    std::map<QString, QByteArray> contents;
    // Hidden entries are walked too, so a dot-named staging folder left behind would make two
    // snapshots differ. Linked folders are listed but not entered.
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo entry = walk.fileInfo();
        const QString path = QDir(folder).relativeFilePath(entry.filePath());
        // The link test comes first because isDir and readFile both follow a link and would record
        // its target instead.
        if (entry.isSymLink())
            contents[path] = "link to " + QFile::encodeName(entry.symLinkTarget());
        else if (entry.isDir())
            contents[path] = "folder";
        else
            contents[path] = test::readFile(entry.filePath());
    }
    return contents;
}

class FolderCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::writeFile(from + "/tavrik", "new program"));
        QFile::setPermissions(from + "/tavrik", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(test::writeFile(from + "/lib/libx.so.2", "lib 2"));
        ASSERT_TRUE(QFile::link("libx.so.2", from + "/lib/libx.so"));
        // At 512 KiB this is the one file here that passes the 64 KiB limit of the failed-write
        // test.
        ASSERT_TRUE(test::writeFile(from + "/share/big.dat", QByteArray(512 * 1024, 'b')));
        ASSERT_TRUE(test::writeFile(to + "/tavrik", "old program"));
        ASSERT_TRUE(test::writeFile(to + "/settings.ini", "mine"));
        ASSERT_TRUE(test::writeFile(to + "/lib/libx.so", "an old file where the link goes"));
        ASSERT_TRUE(test::writeFile(to + "/share", "an old file where a folder goes"));
    }

    // Must be declared before `from` and `to`, which are initialised from it in declaration order.
    QTemporaryDir root;
    const QString from = root.filePath("new");
    const QString to = root.filePath("program");
};

TEST_F(FolderCopyTest, ReplacesFilesKeepsOthersAndKeepsLinksRelative)
{
    copyFolderOver(from, to);

    EXPECT_EQ(test::readFile(to + "/tavrik"), "new program");
    EXPECT_TRUE(QFileInfo(to + "/tavrik").isExecutable());
    EXPECT_EQ(test::readFile(to + "/settings.ini"), "mine");
    EXPECT_TRUE(QFileInfo(to + "/lib/libx.so").isSymLink());
    EXPECT_EQ(test::readFile(to + "/lib/libx.so"), "lib 2") << "the link points into the program folder";
    EXPECT_EQ(test::readFile(to + "/share/big.dat").size(), 512 * 1024);
    EXPECT_TRUE(QDir(to).entryList({".tavrik-*"}, QDir::AllEntries | QDir::Hidden).isEmpty())
        << "no staging folder is left behind";
}

TEST_F(FolderCopyTest, LinksOfTheInstalledFolderAreReplacedNeverFollowed)
{
    const QString outside = root.filePath("outside");
    ASSERT_TRUE(test::writeFile(outside + "/victim", "not the program's"));
    // QFile::link does not overwrite, so the name has to be free first.
    QFile::remove(to + "/tavrik");
    ASSERT_TRUE(QFile::link(outside + "/victim", to + "/tavrik"));
    // The text resolves from the program folder, so it leads to `outside`; a copy going through it
    // would put `evil` there.
    ASSERT_TRUE(QFile::link("../outside", to + "/data"));
    ASSERT_TRUE(test::writeFile(from + "/data/evil", "written through the link"));

    copyFolderOver(from, to);

    EXPECT_EQ(test::readFile(outside + "/victim"), "not the program's");
    EXPECT_FALSE(QFileInfo::exists(outside + "/evil"));
    EXPECT_EQ(test::readFile(to + "/tavrik"), "new program");
    EXPECT_FALSE(QFileInfo(to + "/tavrik").isSymLink());
    EXPECT_FALSE(QFileInfo(to + "/data").isSymLink());
    EXPECT_EQ(test::readFile(to + "/data/evil"), "written through the link");
}

TEST_F(FolderCopyTest, AFailedWriteLeavesTheProgramFolderAsItWas)
{
    const auto before = contentsOf(to);
    // The limit lives inside the try block, so unwinding lifts it before the handler and the
    // snapshot below run.
    try {
        // The big file does not fit, as on a full disk.
        const test::FileSizeLimit limit(64 * 1024);
        copyFolderOver(from, to);
        FAIL() << "a cut copy was installed";
    } catch (const UpdateError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(std::strerror(EFBIG))) << error.what();
    }
    EXPECT_EQ(contentsOf(to), before);
}

TEST_F(FolderCopyTest, AFailedSwapAtAnyStepPutsEveryEntryBack)
{
    const auto before = contentsOf(to);
    int moves = 0;
    // This first run succeeds and counts the renames; the count bounds the loop below, so each of
    // them gets its turn to fail.
    copyFolderOver(from, to, [&](const QString& a, const QString& b) {
        ++moves;
        return std::rename(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) == 0;
    });
    const auto after = contentsOf(to);
    ASSERT_GT(moves, 3);

    for (int failing = 1; failing <= moves; ++failing) {
        // The folder is rebuilt with what SetUp wrote, since `before` describes that state and the
        // last pass may have changed it.
        QDir(to).removeRecursively();
        ASSERT_TRUE(test::writeFile(to + "/tavrik", "old program"));
        ASSERT_TRUE(test::writeFile(to + "/settings.ini", "mine"));
        ASSERT_TRUE(test::writeFile(to + "/lib/libx.so", "an old file where the link goes"));
        ASSERT_TRUE(test::writeFile(to + "/share", "an old file where a folder goes"));
        int count = 0;
        EXPECT_THROW(copyFolderOver(from, to,
                                    [&](const QString& a, const QString& b) {
                                        // Just one move fails, without touching the disk. With
                                        // `failing` at 2, call 1 renames, call 2 returns false,
                                        // and calls from 3 on rename again, so the moves that put
                                        // entries back can work.
                                        return ++count != failing &&
                                               std::rename(QFile::encodeName(a).constData(),
                                                           QFile::encodeName(b).constData()) == 0;
                                    }),
                     UpdateError)
            << "move " << failing;
        EXPECT_EQ(contentsOf(to), before) << "move " << failing;
    }
    // Shows that a snapshot tells the two versions apart; otherwise the equalities in the loop
    // would prove nothing.
    EXPECT_NE(after, before);
}

TEST(FolderCopy, AMissingSourceIsAnError)
{
    QTemporaryDir root;
    EXPECT_THROW(copyFolderOver(root.filePath("none"), root.filePath("program")), UpdateError);
}

} // namespace
} // namespace tavrik::update
