/*
 * Checks that private files end up readable by their owner alone, and that a folder open to others
 * is refused, not repaired. Each test works in its own temporary root and reads permissions back
 * from the file system, so the result does not rest on what the writer reports.
 */
#include "data/media/media_cache.h"
#include "data/media/private_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace tavrik::media {
namespace {

// Uses lstat, so a link is reported as itself and not as its target. The mask drops the file type
// but keeps the sticky bit that the 01777 case compares. A failed lookup gives 0, which matches no
// mode expected here.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

TEST(PrivateFiles, AreWrittenIntoAFolderMadeForTheirOwnerAlone)
{
    QTemporaryDir root;
    const QString path = root.filePath("cache/media/tts_default_1_0.mp3");
    writePrivateFile(path, "mp3");
    EXPECT_EQ(modeOf(root.filePath("cache/media")), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
}

// Recordings are written with whatever mode the recorder gives them, so a folder that others may enter,
// or a link planted in the folder's place, is refused: nothing is written, and no mode changes.
TEST(PrivateFiles, AFolderThatOthersMayEnterOrALinkIsRefusedAsItIs)
{
    struct Case {
        const char* name;
        mode_t mode;
        bool link;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"a folder others may list", 0755, false, "can be read or entered by other users"},
        {"a shared folder", 01777, false, "can be written by other users"},
        {"a link to a private folder", 0700, true, "is a link, which is not followed"},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        const QString existing = root.filePath("existing");
        ASSERT_TRUE(QDir().mkpath(existing));
        // Set explicitly because the mode of a newly made folder depends on the process's umask;
        // chmod does not.
        ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), c.mode), 0);
        const QString folder = c.link ? root.filePath("media") : existing;
        if (c.link)
            ASSERT_TRUE(QFile::link(existing, folder));
        try {
            writePrivateFile(QDir(folder).filePath("img_1.png"), "png");
            ADD_FAILURE() << c.name << ": written";
        } catch (const MediaCacheError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      QStringLiteral("the folder %1 %2").arg(folder, c.reason))
                << c.name;
        }
        // For the link case this looks at the target, which must be as untouched as a refused
        // folder.
        EXPECT_EQ(modeOf(existing), c.mode) << c.name;
        EXPECT_TRUE(QDir(existing).isEmpty()) << c.name;
    }
}

} // namespace
} // namespace tavrik::media
