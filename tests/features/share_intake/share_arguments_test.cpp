#include "features/share_intake/share_arguments.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace tavrik::ui {
namespace {

class ShareArgumentsTest : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes = "x")
    {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return dir.filePath(name);
    }

    QTemporaryDir dir;
};

TEST_F(ShareArgumentsTest, FilesTakeTheirKindFromTheirTypeInTheOrderGiven)
{
    const QString pdf = file(QStringLiteral("report.pdf"), "%PDF-1.4\n");
    const QString photo = file(QStringLiteral("photo.png"), QByteArray::fromHex("89504e470d0a1a0a"));
    const QString clip = file(QStringLiteral("clip.mp4"));
    const QString memo = file(QStringLiteral("memo.m4a"));
    const auto payload = sharePayloadFromArguments({pdf, photo, QStringLiteral("--autostart"), clip, memo});
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->text, std::nullopt);
    const std::vector<SharedFile> expected{{pdf, QStringLiteral("file")},
                                           {photo, QStringLiteral("image")},
                                           {clip, QStringLiteral("video")},
                                           {memo, QStringLiteral("audio")}};
    EXPECT_EQ(payload->files, expected);
}

TEST_F(ShareArgumentsTest, TheTextOptionAndPlainTextFilesShareText)
{
    const QString notes = file(QStringLiteral("notes.txt"), "Buy milk\nand bread");
    const auto payload =
        sharePayloadFromArguments({QStringLiteral("--text"), QStringLiteral("-5 degrees tonight"), notes});
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->text, u"-5 degrees tonight\n\nBuy milk\nand bread");
    EXPECT_TRUE(payload->files.empty()) << "the text after --text is never a file name or an option";
}

TEST_F(ShareArgumentsTest, AnythingButAReadableFileIsSkippedAndNothingSharedGivesNone)
{
    EXPECT_EQ(sharePayloadFromArguments({}), std::nullopt);
    EXPECT_EQ(sharePayloadFromArguments({QStringLiteral("--autostart")}), std::nullopt);
    EXPECT_EQ(sharePayloadFromArguments({QStringLiteral("--text"), QStringLiteral("  \n")}), std::nullopt);
    EXPECT_EQ(sharePayloadFromArguments({dir.filePath(QStringLiteral("gone.png")), dir.path()}),
              std::nullopt);
    // Not UTF-8: the file is shared as a file, not as broken text.
    const QString latin = file(QStringLiteral("latin.txt"), "caf\xe9");
    const auto payload = sharePayloadFromArguments({latin});
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->text, std::nullopt);
    ASSERT_EQ(payload->files.size(), 1u);
    EXPECT_EQ(payload->files[0].kind, u"file");
}

TEST_F(ShareArgumentsTest, TheSecondStartNamesItsFilesByAbsolutePath)
{
    file(QStringLiteral("photo.png"));
    const QStringList handed = handOverArguments({QStringLiteral("photo.png"), QStringLiteral("--text"),
                                                  QStringLiteral("photo.png"), QStringLiteral("missing.png")},
                                                 QDir(dir.path()));
    EXPECT_EQ(handed, (QStringList{dir.filePath(QStringLiteral("photo.png")), QStringLiteral("--text"),
                                   QStringLiteral("photo.png"), QStringLiteral("missing.png")}));
}

TEST(SharedFileName, IsTheLastPartAfterEitherSlash)
{
    EXPECT_EQ(sharedFileName(QStringLiteral("/home/ana/a.pdf")), u"a.pdf");
    EXPECT_EQ(sharedFileName(QStringLiteral("C:\\Users\\ana\\b.pdf")), u"b.pdf");
    EXPECT_EQ(sharedFileName(QStringLiteral("c.pdf")), u"c.pdf");
}

} // namespace
} // namespace tavrik::ui
