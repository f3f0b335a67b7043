/*
 * Checks how command line arguments become a share: which turn into text, which into files with a
 * kind, and which are refused and why. The tests write real files into a temporary folder, because
 * the outcome depends on what is on disk as well as on names. sharePayloadFromArguments and
 * refusedShares read the same argument list from two sides: the first passes over a bad file
 * without a word, the second reports it with its reason. Further tests cover handing arguments
 * over from a second start and taking the bare name from a path.
 */
#include "features/share_intake/share_arguments.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace tavrik::ui {
namespace {

class ShareArgumentsTest : public ::testing::Test {
protected:
    // The default content keeps a file from being empty, as an empty one is refused. The QFile
    // closes when the function returns, so the bytes are on disk before the caller uses the path.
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
    // The clip and the memo hold just the letter x, so their kinds can come only from their names.
    const QString clip = file(QStringLiteral("clip.mp4"));
    const QString memo = file(QStringLiteral("memo.m4a"));
    // The option in the middle is dropped without disturbing the order of the files around it.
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
    // The two texts are joined by an empty line in the order of the arguments, and the line break
    // inside the file is kept.
    EXPECT_EQ(payload->text, u"-5 degrees tonight\n\nBuy milk\nand bread");
    EXPECT_TRUE(payload->files.empty()) << "the text after --text is never a file name or an option";
}

TEST_F(ShareArgumentsTest, AnythingButAReadableFileIsSkippedAndNothingSharedGivesNone)
{
    EXPECT_EQ(sharePayloadFromArguments({}), std::nullopt);
    EXPECT_EQ(sharePayloadFromArguments({QStringLiteral("--autostart")}), std::nullopt);
    // Text made of white space alone counts as nothing shared.
    EXPECT_EQ(sharePayloadFromArguments({QStringLiteral("--text"), QStringLiteral("  \n")}), std::nullopt);
    // A missing file and a folder are both passed over, which leaves nothing to share.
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

TEST_F(ShareArgumentsTest, OnlyPlainTextItselfSharesItsContents)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* kind;
    };
    // Their types inherit from plain text; images are classed before any text.
    for (const Case& c : {
             Case{"drawing.svg",
                  R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>)",
                  "image"},
             Case{"page.html", "<!DOCTYPE html><html><body>hi</body></html>", "file"},
             Case{"table.csv", "a,b\n1,2\n", "file"},
             Case{"run.sh", "#!/bin/sh\necho hi\n", "file"},
         }) {
        // Adds the case's file name to a failure message, since all cases share the same
        // expectations.
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name), c.bytes);
        const auto payload = sharePayloadFromArguments({path});
        ASSERT_TRUE(payload);
        EXPECT_EQ(payload->text, std::nullopt);
        EXPECT_EQ(payload->files, (std::vector<SharedFile>{{path, QString::fromLatin1(c.kind)}}));
    }
}

TEST_F(ShareArgumentsTest, FilesThatAreNotRegularFilesWithASizeAreRefusedWithTheirReason)
{
    // Opening a pipe for reading blocks until something opens it for writing, and none does here.
    // It has to be refused by its type, before any attempt to read it.
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString empty = file(QStringLiteral("empty.txt"), QByteArray());
    const QString missing = dir.filePath(QStringLiteral("gone.png"));
    const QString photo = file(QStringLiteral("photo.png"), QByteArray::fromHex("89504e470d0a1a0a"));
    // /dev/zero would give bytes without end, and /proc/self/pagemap is a regular file that
    // reports a size of zero. The last item follows --text, so it is text and not another missing
    // file.
    const QStringList arguments{QStringLiteral("/dev/zero"),
                                pipe,
                                QStringLiteral("/proc/self/pagemap"),
                                empty,
                                missing,
                                dir.path(),
                                photo,
                                QStringLiteral("--text"),
                                QStringLiteral("gone")};

    // Refusals come in the order of the arguments. The photo is left out because it can be shared,
    // and the empty file gets the same reason as pagemap because both report no size.
    EXPECT_EQ(refusedShares(arguments),
              (std::vector<RefusedShare>{{QStringLiteral("/dev/zero"), ShareRefusal::notRegularFile},
                                         {pipe, ShareRefusal::notRegularFile},
                                         {QStringLiteral("/proc/self/pagemap"), ShareRefusal::noReadableSize},
                                         {empty, ShareRefusal::noReadableSize},
                                         {missing, ShareRefusal::missingFile},
                                         {dir.path(), ShareRefusal::notRegularFile}}));
    // Six refused files do not stop the photo and the text in the same list from being shared.
    const auto payload = sharePayloadFromArguments(arguments);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->text, u"gone");
    EXPECT_EQ(payload->files, (std::vector<SharedFile>{{photo, QStringLiteral("image")}}));

    // Root reads what its owner may not.
    const QString secret = file(QStringLiteral("secret.txt"), "secret");
    // This replaces the whole set of permissions, so the owner may write the file but not read it.
    QFile::setPermissions(secret, QFile::WriteOwner);
    if (geteuid() != 0) {
        EXPECT_EQ(refusedShares({secret}),
                  (std::vector<RefusedShare>{{secret, ShareRefusal::unreadableFile}}));
    }

    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    // Each refused path is followed by its reason in brackets, and the entries are joined by
    // commas.
    EXPECT_EQ(notSharedMessage({{QStringLiteral("/dev/zero"), ShareRefusal::notRegularFile},
                                {missing, ShareRefusal::missingFile}},
                               *en),
              QStringLiteral("Not shared: /dev/zero (not a regular file), %1 (no such file)").arg(missing));
}

TEST_F(ShareArgumentsTest, TheSecondStartNamesItsFilesByAbsolutePath)
{
    file(QStringLiteral("photo.png"));
    // The first photo.png exists under the given folder and becomes absolute. The second stands
    // after --text, so it stays as typed, and missing.png stays relative because there is no such
    // file to point to.
    const QStringList handed = handOverArguments({QStringLiteral("photo.png"), QStringLiteral("--text"),
                                                  QStringLiteral("photo.png"), QStringLiteral("missing.png")},
                                                 QDir(dir.path()));
    EXPECT_EQ(handed, (QStringList{dir.filePath(QStringLiteral("photo.png")), QStringLiteral("--text"),
                                   QStringLiteral("photo.png"), QStringLiteral("missing.png")}));
}

TEST(SharedFileName, IsTheLastPartAfterEitherSlash)
{
    EXPECT_EQ(sharedFileName(QStringLiteral("/home/ana/a.pdf")), u"a.pdf");
    // A backslash separates parts here whatever platform the test runs on.
    EXPECT_EQ(sharedFileName(QStringLiteral("C:\\Users\\ana\\b.pdf")), u"b.pdf");
    EXPECT_EQ(sharedFileName(QStringLiteral("c.pdf")), u"c.pdf");
}

} // namespace
} // namespace tavrik::ui
