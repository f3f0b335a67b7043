#include "data/update/folder_copy.h"
#include "data/update/update_error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tavrik::update {
namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(FolderCopy, ReplacesFilesKeepsOthersAndKeepsLinksRelative)
{
    QTemporaryDir root;
    const QString from = root.filePath("new");
    const QString to = root.filePath("program");
    writeFile(from + "/tavrik", "new program");
    QFile::setPermissions(from + "/tavrik", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(from + "/lib/libx.so.2", "lib 2");
    ASSERT_TRUE(QFile::link("libx.so.2", from + "/lib/libx.so"));
    writeFile(to + "/tavrik", "old program");
    writeFile(to + "/settings.ini", "mine");
    writeFile(to + "/lib/libx.so", "an old file where the link goes");

    copyFolderOver(from, to);

    EXPECT_EQ(readFile(to + "/tavrik"), "new program");
    EXPECT_TRUE(QFileInfo(to + "/tavrik").isExecutable());
    EXPECT_EQ(readFile(to + "/settings.ini"), "mine");
    EXPECT_TRUE(QFileInfo(to + "/lib/libx.so").isSymLink());
    EXPECT_EQ(readFile(to + "/lib/libx.so"), "lib 2") << "the link points into the program folder";
    EXPECT_TRUE(QDir(to).entryList({"*.tavrik-new"}, QDir::Files).isEmpty());
}

TEST(FolderCopy, AMissingSourceIsAnError)
{
    QTemporaryDir root;
    EXPECT_THROW(copyFolderOver(root.filePath("none"), root.filePath("program")), UpdateError);
}

} // namespace
} // namespace tavrik::update
