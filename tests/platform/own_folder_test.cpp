/*
 * Tries prepareOwnFolder() and openOwnFolderWithin() on real folders in temporary directories:
 * which are taken, which are refused with which words, and what is left on disk afterwards. A
 * table covers modes, links and files. Owner and group have tests of their own, which skip what
 * the current user has no right to set up. The last test follows a held folder through a rename.
 */
#include "platform/own_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace tavrik {
namespace {

// Uses lstat(), so a link reports its own mode and not its target's. Returns 0 when nothing can be
// read at the path. The mask keeps the sticky bit, so 01777 does not pass for 0777.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// mkdir() is subject to the process's umask and chmod() is not: under 022, asking mkdir() for 0770
// would give 0750. The mode is therefore set in a second step.
bool makeFolder(const QString& path, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    return ::mkdir(native.constData(), 0700) == 0 && ::chmod(native.constData(), mode) == 0;
}

// The folder is `root`/own; an existing one is first made by `make`.
struct Case {
    const char* name;
    // False means the scene could not be set up, which stops the test before anything is judged.
    std::function<bool(const QString& root, const QString& folder)> make;
    // Decides the outcome together with the mode: a 0755 folder is taken with list and refused
    // with nothing.
    OthersMay others;
    // Empty when the folder is taken.
    const char* refusal;
};

TEST(OwnFolder, IsMadePrivateOrTakenAsItIsOrRefusedWithTheReason)
{
    // The first case makes nothing, so there the folder is created by prepareOwnFolder() itself.
    const std::vector<Case> cases{
        {"missing", [](const QString&, const QString&) { return true; }, OthersMay::nothing, ""},
        {"private", [](const QString&, const QString& f) { return makeFolder(f, 0700); }, OthersMay::nothing,
         ""},
        {"listable, where others may list it",
         [](const QString&, const QString& f) { return makeFolder(f, 0755); }, OthersMay::list, ""},
        {"listable, where others may not",
         [](const QString&, const QString& f) { return makeFolder(f, 0755); }, OthersMay::nothing,
         "can be read or entered by other users"},
        {"only enterable by others", [](const QString&, const QString& f) { return makeFolder(f, 0711); },
         OthersMay::nothing, "can be read or entered by other users"},
        {"shared with the sticky bit", [](const QString&, const QString& f) { return makeFolder(f, 01777); },
         OthersMay::list, "can be written by other users"},
        {"a link to a private folder",
         [](const QString& root, const QString& f) {
             // The target is a private folder that would be taken on its own, so the refusal is
             // due to the link.
             return makeFolder(root + "/target", 0700) && QFile::link(root + "/target", f);
         },
         OthersMay::list, "is a link, which is not followed"},
        {"a dangling link",
         [](const QString& root, const QString& f) { return QFile::link(root + "/gone", f); },
         OthersMay::list, "is a link, which is not followed"},
        {"a file",
         [](const QString&, const QString& f) {
             QFile file(f);
             return file.open(QIODevice::WriteOnly);
         },
         OthersMay::list, "is not a folder"},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        const QString folder = root.filePath("own");
        ASSERT_TRUE(c.make(root.path(), folder)) << c.name;
        const mode_t before = modeOf(folder);
        const mode_t targetBefore = modeOf(root.filePath("target"));
        QString refusal;
        try {
            prepareOwnFolder(folder, c.others);
        } catch (const FolderError& error) {
            refusal = QString::fromUtf8(error.what());
        }
        // An empty refusal expects no exception, which leaves the caught text empty; otherwise the
        // whole message has to match, path included.
        EXPECT_EQ(refusal, *c.refusal ? QStringLiteral("the folder %1 %2").arg(folder, c.refusal) : QString())
            << c.name;
        // The earlier mode is 0 only for the missing folder, which must come out as 0700.
        // Elsewhere nothing may change: a refused 0711 stays 0711 and an accepted 0755 stays 0755.
        EXPECT_EQ(modeOf(folder), before == 0 ? 0700u : before)
            << c.name << ": made private or kept as it was";
        // Cases without a target compare 0 with 0.
        EXPECT_EQ(modeOf(root.filePath("target")), targetBefore) << c.name;
        // Following the dangling link would have created the folder at this path.
        EXPECT_FALSE(QFile::exists(root.filePath("gone"))) << c.name;
    }
}

TEST(OwnFolder, AFolderOfAnotherUserIsRefused)
{
    QTemporaryDir root;
    const QString folder = root.filePath("own");
    ASSERT_TRUE(makeFolder(folder, 0700));
    // Any uid but the caller's will do. Mode 0700 would pass otherwise, so the owner is the sole
    // ground for refusal.
    if (::chown(QFile::encodeName(folder).constData(), ::geteuid() + 1, ::getegid()) != 0)
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    try {
        prepareOwnFolder(folder, OthersMay::list);
        FAIL() << "taken";
    } catch (const FolderError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("the folder %1 belongs to another user").arg(folder));
    }
    EXPECT_EQ(modeOf(folder), 0700u);
}

// Debian's users each have a group of their own, which their mask lets write: it gives nobody else
// anything. Any other group counts as other users.
TEST(OwnFolder, ItsGroupCountsAsOtherUsersUnlessTheGroupIsTheUsersOwn)
{
    QTemporaryDir root;
    const QString folder = root.filePath("own");
    const QByteArray path = QFile::encodeName(folder);
    ASSERT_TRUE(makeFolder(folder, 0770));
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_TRUE(user);
    const group* own = ::getgrgid(user->pw_gid);
    // The member list ends with a null entry, so a null first entry means that the group lists
    // nobody else. Only then is 0770 expected to pass, even with nothing allowed to others.
    if (own && !own->gr_mem[0] && ::chown(path.constData(), ::geteuid(), user->pw_gid) == 0)
        EXPECT_NO_THROW(prepareOwnFolder(folder, OthersMay::nothing));

    // The owner stays the same and only the group changes, to one that is not the user's primary
    // group.
    if (::chown(path.constData(), ::geteuid(), user->pw_gid + 1) != 0)
        GTEST_SKIP() << "the folder cannot be given to a group that is not the user's own";
    const auto refusal = [&](OthersMay others) {
        try {
            prepareOwnFolder(folder, others);
        } catch (const FolderError& error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    // Mode 0770 lets that group write, which is refused even where listing is allowed.
    EXPECT_EQ(refusal(OthersMay::list),
              QStringLiteral("the folder %1 can be written by other users").arg(folder));
    // Takes away the group's write bit but leaves reading and entering: enough for list, too much
    // for nothing.
    ASSERT_EQ(::chmod(path.constData(), 0750), 0);
    EXPECT_EQ(refusal(OthersMay::list), QString());
    EXPECT_EQ(refusal(OthersMay::nothing),
              QStringLiteral("the folder %1 can be read or entered by other users").arg(folder));
    EXPECT_EQ(modeOf(folder), 0750u);
}

// Every folder from the top down is opened by its own name and checked; what is then reached through the
// held folder is the folder that was checked, even once its name leads elsewhere.
TEST(OwnFolderWithin, IsOpenedFromTheTopDownAndHeldThroughARenameOfItsPath)
{
    QTemporaryDir root;
    const QString top = root.filePath("cache");
    const QString folder = top + "/app/updates";
    // None of cache, app and updates exists yet, so the call has to create the whole chain.
    const HeldFolder held = openOwnFolderWithin(top, folder, OthersMay::nothing, MakeMissing::yes);
    EXPECT_EQ(modeOf(top + "/app"), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    // The file marks the folder that was checked, to tell it from the one made later at the same
    // path.
    QFile mark(folder + "/checked.txt");
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();

    // The checked folder moves away and a new, empty one takes its old path. The mark is then
    // found through held.path() and not through the old name.
    ASSERT_TRUE(QDir().rename(top + "/app", root.filePath("moved")));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(QFileInfo::exists(held.path() + "/checked.txt"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/checked.txt"));

    try {
        // Creating missing folders is allowed here, yet the refusal has to come before anything is
        // made.
        openOwnFolderWithin(top, root.filePath("elsewhere"), OthersMay::list, MakeMissing::yes);
        FAIL() << "a folder outside the top was taken";
    } catch (const FolderError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("lies outside")) << error.what();
    }
    EXPECT_FALSE(QFileInfo::exists(root.filePath("elsewhere")));
}

} // namespace
} // namespace tavrik
