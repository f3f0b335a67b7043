/*
 * Checks how media files are named, downloaded and kept in a local folder. The first test runs a
 * table of ids and addresses through the naming function alone. The others use a fixture that
 * uploads a file to a test server, then fetch it by the returned address and look at the folder,
 * the file modes and the number of requests the server has seen.
 */
#include "async.h"
#include "server_session.h"

#include "data/media/media_cache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace tavrik::media {
namespace {

TEST(MediaCacheNames, IdsAndExtensionsThatMayBecomeFileNames)
{
    struct Case {
        const char* id;
        const char* url;
        const char* fileName; // nullptr: refused
    };
    // The name is the prefix, the id and, where usable, the extension of the last path segment.
    // Query and fragment do not count: "voice.m4a?sig=abc.exe" gives m4a and
    // "voice.tar.gz#part.exe" gives gz. A dot in a folder name, a leading dot, a trailing dot or
    // an extension with encoded slashes gives no extension. A bad id, by contrast, refuses the
    // whole name.
    const Case cases[] = {
        {"m-1_a", "https://cdn.example.org/files/k/voice.m4a", "media_m-1_a.m4a"},
        {"m1", "https://cdn.example.org/voice.m4a?sig=abc.exe", "media_m1.m4a"},
        {"m1", "https://cdn.example.org/voice?name=x.exe", "media_m1"},
        {"m1", "https://cdn.example.org/a.b/voice", "media_m1"},
        {"m1", "https://cdn.example.org/.hidden", "media_m1"},
        {"m1", "https://cdn.example.org/voice.tar.gz#part.exe", "media_m1.gz"},
        {"m1", "https://cdn.example.org/voice.m%2F..%2Fx", "media_m1"},
        {"m1", "https://cdn.example.org/voice.", "media_m1"},
        {"m1", "https://cdn.example.org/", "media_m1"},
        {"", "https://cdn.example.org/a.mp3", nullptr},
        {"../etc", "https://cdn.example.org/a.mp3", nullptr},
        {"a/b", "https://cdn.example.org/a.mp3", nullptr},
        {"a.b", "https://cdn.example.org/a.mp3", nullptr},
        {"a b", "https://cdn.example.org/a.mp3", nullptr},
        {"é", "https://cdn.example.org/a.mp3", nullptr},
    };
    for (const Case& c : cases) {
        // One id holds a letter outside ASCII, so the ids are read as UTF-8; the addresses are
        // plain ASCII.
        const QString id = QString::fromUtf8(c.id);
        const QString url = QString::fromLatin1(c.url);
        if (c.fileName) {
            EXPECT_EQ(MediaCache::pathFor(QStringLiteral("/tmp/x"), QStringLiteral("media_"), id, url),
                      QStringLiteral("/tmp/x/") + QString::fromLatin1(c.fileName))
                << c.id << " " << c.url;
        } else {
            EXPECT_FALSE(MediaCache::isSafeId(id)) << c.id;
            // pathFor checks the id itself, so a caller that forgot isSafeId still gets an
            // exception instead of a path.
            EXPECT_THROW(MediaCache::pathFor(QStringLiteral("/tmp/x"), QStringLiteral("img_"), id, url),
                         MediaCacheError)
                << c.id;
        }
    }
}

class MediaCacheOverHttp : public testing::Test {
protected:
    MediaCacheOverHttp()
    {
        const QString source = folder.filePath(QStringLiteral("upload.m4a"));
        QFile file(source);
        // Googletest's ASSERT macros return from the function and cannot be used in a constructor,
        // so a failure here is recorded and the setup carries on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        url = QString::fromStdString(
            test::await(session.client->uploadMedia(source, QStringLiteral("audio")))["url"]
                .get<std::string>());
        // The source lies in the same folder that serves as the cache. It has to go, because tests
        // list that folder and expect only cached copies.
        QFile::remove(source);
    }
    QFuture<QString> fetch(const QString& id, const QString& address)
    {
        return MediaCache::fetch(*session.client, folder.path(), QStringLiteral("media_"), id, address);
    }
    // Counts requests for the path of the uploaded file alone, so the upload and other calls of
    // the session do not disturb the number.
    int downloads() const { return session.server.requestCount(QUrl(url).path().toStdString()); }

    test::ServerSession session;
    QTemporaryDir folder;
    // The explicit length of 20 covers the text with its final space, which makes 1000 bytes in
    // total.
    QByteArray bytes = QByteArray("a recording's bytes ", 20).repeated(50);
    QString url;
};

TEST_F(MediaCacheOverHttp, DownloadsOnceAndUsesTheCopyAfterwards)
{
    const QString path = test::await(fetch(QStringLiteral("m-1"), url));
    EXPECT_EQ(path, folder.filePath(QStringLiteral("media_m-1.m4a")));
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);
    EXPECT_EQ(downloads(), 1);

    EXPECT_EQ(test::await(fetch(QStringLiteral("m-1"), url)), path);
    // The count stays at 1, so the second fetch was served from the folder.
    EXPECT_EQ(downloads(), 1);
    // Only the copy itself is left in the folder, no temporary name beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("media_m-1.m4a")});
}

TEST_F(MediaCacheOverHttp, AFailedDownloadLeavesNothingThatLooksLikeACopy)
{
    // Only the next request below /files/ gets the error; after that the server answers normally,
    // which the second try depends on.
    session.server.respondWith(500, {{"detail", "Broken"}}, {.pathPrefix = "/files/", .times = 1});
    EXPECT_ANY_THROW(test::await(fetch(QStringLiteral("m-2"), url)));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    // The next try downloads again instead of trusting a remnant.
    EXPECT_EQ(test::await(fetch(QStringLiteral("m-2"), url)),
              folder.filePath(QStringLiteral("media_m-2.m4a")));
    // The failed request counts as well: one failure and one success.
    EXPECT_EQ(downloads(), 2);
}

TEST_F(MediaCacheOverHttp, CopiesAreTheOwnersAloneInAFolderMadePrivate)
{
    // On Unix, permissions() also reports flags for the current user. Masking with these nine bits
    // leaves just owner, group and others to compare.
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                     QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                     QFile::ExeOther;
    // Neither level of this path exists yet, so the fetch has to create it.
    const QString made = folder.filePath(QStringLiteral("cache/media"));
    const QString loose = folder.filePath(QStringLiteral("loose"));
    ASSERT_TRUE(QDir().mkpath(loose));
    // Group and others may list and enter this folder but not write to it, and that is already
    // enough for it to be refused.
    const auto listable = all & ~(QFile::WriteGroup | QFile::WriteOther);
    ASSERT_TRUE(QFile::setPermissions(loose, listable));
    const QString path = test::await(
        MediaCache::fetch(*session.client, made, QStringLiteral("img_"), QStringLiteral("m-3"), url));
    EXPECT_EQ(QFileInfo(path).permissions() & all, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFileInfo(made).permissions() & all, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A folder that the program did not make keeps its mode, and one that others may enter is not used.
    EXPECT_THROW(test::await(MediaCache::fetch(*session.client, loose, QStringLiteral("img_"),
                                               QStringLiteral("m-3"), url)),
                 MediaCacheError);
    // The refusal neither tightens the existing folder nor leaves a file in it.
    EXPECT_EQ(QFileInfo(loose).permissions() & all, listable);
    EXPECT_TRUE(QDir(loose).isEmpty());
}

TEST_F(MediaCacheOverHttp, AnUnsafeIdIsRefusedBeforeAnyRequest)
{
    // The fixture has already made requests for its upload, so the test compares with the count at
    // this point and not with zero.
    const int before = session.server.totalRequestCount();
    EXPECT_THROW(test::await(fetch(QStringLiteral("../../m"), url)), MediaCacheError);
    EXPECT_EQ(session.server.totalRequestCount(), before);
}

} // namespace
} // namespace tavrik::media
