#include "test_files.h"

#include "data/update/folder_copy.h"
#include "data/update/update_error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tavrik::update {
namespace {

TEST(FolderCopy, ReplacesFilesKeepsOthersAndKeepsLinksRelative)
{
    QTemporaryDir root;
    const QString from = root.filePath("new");
    const QString to = root.filePath("program");
    ASSERT_TRUE(test::writeFile(from + "/tavrik", "new program"));
    QFile::setPermissions(from + "/tavrik", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(test::writeFile(from + "/lib/libx.so.2", "lib 2"));
    ASSERT_TRUE(QFile::link("libx.so.2", from + "/lib/libx.so"));
    ASSERT_TRUE(test::writeFile(to + "/tavrik", "old program"));
    ASSERT_TRUE(test::writeFile(to + "/settings.ini", "mine"));
    ASSERT_TRUE(test::writeFile(to + "/lib/libx.so", "an old file where the link goes"));

    copyFolderOver(from, to);

    EXPECT_EQ(test::readFile(to + "/tavrik"), "new program");
    EXPECT_TRUE(QFileInfo(to + "/tavrik").isExecutable());
    EXPECT_EQ(test::readFile(to + "/settings.ini"), "mine");
    EXPECT_TRUE(QFileInfo(to + "/lib/libx.so").isSymLink());
    EXPECT_EQ(test::readFile(to + "/lib/libx.so"), "lib 2") << "the link points into the program folder";
    EXPECT_TRUE(QDir(to).entryList({"*.tavrik-new"}, QDir::Files).isEmpty());
}

TEST(FolderCopy, AMissingSourceIsAnError)
{
    QTemporaryDir root;
    EXPECT_THROW(copyFolderOver(root.filePath("none"), root.filePath("program")), UpdateError);
}

} // namespace
} // namespace tavrik::update
