/*
 * Runs the probe program and the update helper as real processes on folders in a temporary
 * directory, and reads the outcome from exit codes and from the files they leave. One test goes
 * the whole way from the server's version record to the restarted program; two start the helper
 * directly on a hand-made unpacked folder, and the last checks that nothing is installed without a
 * newer build. The restarted probe writes failure.txt before ran.txt, so the tests wait for
 * ran.txt to have content before they judge the rest.
 */
#include "async.h"
#include "file_size_limit.h"
#include "program_copy.h"
#include "test_server/test_server.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace tavrik::update {
namespace {

// The id of a program that has already ended, for the helper to find it gone.
qint64 anEndedProcessId()
{
    QProcess ended;
    ended.start("sleep", {"60"});
    ended.waitForStarted();
    // Read while the process runs, because QProcess reports 0 once it has ended.
    const qint64 id = ended.processId();
    ended.kill();
    // Waiting also reaps the child, so the id does not linger as a zombie that would still look
    // alive.
    ended.waitForFinished();
    return id;
}

// A copy of a small program in a folder of its own checks the local server, downloads the archive
// that the test built, checks and unpacks it, ends, and is replaced and started again by the helper.
TEST(SelfUpdate, AProgramCopyUpdatesItselfFromTheServerAndStartsAgain)
{
    QTemporaryDir root;
    testserver::TestServer server;
    server.start();

    const auto copy = test::ProgramCopy::placeIn(root.filePath("program"));
    ASSERT_TRUE(copy);
    const QString& program = copy->folder;
    // The release has no such file, so it shows whether entries unknown to the new version survive
    // the swap.
    ASSERT_TRUE(test::writeFile(program + "/old-only.txt", "kept"));

    const QByteArray archive = copy->nextRelease();
    const std::string url = server.offerDownload("tavrik-2.0.zip", archive.toStdString());
    // Taken over the very bytes that are offered, since the program checks its download against
    // this digest.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    // The copy stands at build 1 by its build.txt, so build 2 counts as newer.
    server.setAppVersion(
        {{"version", "2.0"}, {"build", 2}, {"linux", {{"url", url}, {"sha256", digest.toStdString()}}}});

    QProcess run;
    auto environment = QProcessEnvironment::systemEnvironment();
    // Keeps the download out of the user's own cache and gives the search for leftovers at the end
    // one place to look.
    environment.insert("XDG_CACHE_HOME", root.filePath("cache"));
    run.setProcessEnvironment(environment);
    run.start(program + "/tavrik", {"--update", QString::fromStdString(server.apiBase())});
    ASSERT_TRUE(test::waitUntil([&] { return run.state() == QProcess::NotRunning; }, 30000));
    const QString output = QString::fromUtf8(run.readAllStandardOutput());
    // The probe exits with 1 after a failure and 3 when it finds no update, so 0 rules out both.
    ASSERT_EQ(run.exitCode(), 0) << output.toStdString() << run.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains("progress 1.000")) << output.toStdString();

    // The process started above has ended, and the restarted one is no child of this test, so only
    // its file can tell. The wait is for content, as the file exists empty for a moment before it
    // is written.
    ASSERT_TRUE(test::waitUntil([&] { return !test::readFile(program + "/ran.txt").isEmpty(); }, 30000))
        << "the helper never started the program again";
    EXPECT_EQ(test::readFile(program + "/ran.txt"), "2");
    // Both versions carry the same program bytes, so this checks that the file came through whole;
    // build.txt is what tells the versions apart.
    EXPECT_EQ(test::readFile(program + "/tavrik"), copy->program);
    EXPECT_EQ(test::readFile(program + "/old-only.txt"), "kept");
    EXPECT_FALSE(QFileInfo::exists(program + "/failure.txt"));
    QDirIterator left(root.filePath("cache"), {"update-*"}, QDir::AllEntries | QDir::Hidden,
                      QDirIterator::Subdirectories);
    // The message is evaluated only when the expectation fails, so next() is not called on an
    // exhausted iterator.
    EXPECT_FALSE(left.hasNext()) << "the work folder stays behind: " << left.next().toStdString();
    server.stop();
}

// The helper cannot write the new version (a file-size limit stands in for a full disk): the old
// program stays as it was and is started again, told why.
TEST(SelfUpdate, AHelperThatCannotWriteTheNewVersionKeepsAndRestartsTheOldOne)
{
    QTemporaryDir root;
    const auto copy = test::ProgramCopy::placeIn(root.filePath("program"));
    ASSERT_TRUE(copy);
    const QString& program = copy->folder;
    const QString work = root.filePath("work");
    ASSERT_TRUE(test::writeFile(work + "/unpacked/build.txt", "2"));
    ASSERT_TRUE(
        test::writeFile(work + "/unpacked/tavrik", copy->program, QFile::ReadOwner | QFile::ExeOwner));
    // Twice the 2 MiB limit set on the helper below, so this file cannot be written whole.
    ASSERT_TRUE(test::writeFile(work + "/unpacked/data.bin", QByteArray(4 * 1024 * 1024, 'd')));
    const QStringList before =
        QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const qint64 endedId = anEndedProcessId();
    QProcess helper;
    // Runs in the forked child alone, so the test process keeps its own limit; the child's limit
    // carries over exec into the helper.
    helper.setChildProcessModifier([] { test::FileSizeLimit::applyInChild(2 * 1024 * 1024); });
    // Arguments in order: the process to wait for, the unpacked folder, the program folder, the
    // program to start again, the work folder to remove, and the folder that the work folder lies
    // under.
    helper.start(program + "/tavrik-update-helper", {QString::number(endedId), work + "/unpacked", program,
                                                     program + "/tavrik", work, root.path()});
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit) << "ended by the file-size signal";
    EXPECT_EQ(helper.exitCode(), 1);

    ASSERT_TRUE(test::waitUntil([&] { return !test::readFile(program + "/ran.txt").isEmpty(); }, 30000))
        << "the old program was not started again";
    // The unpacked build.txt says 2, so 1 means that the old folder was started.
    EXPECT_EQ(test::readFile(program + "/ran.txt"), "1");
    EXPECT_EQ(test::readFile(program + "/build.txt"), "1");
    EXPECT_EQ(test::readFile(program + "/tavrik"), copy->program);
    EXPECT_FALSE(QFileInfo::exists(program + "/data.bin"));
    // The reason has come from the helper's failed write to the restarted program, which wrote it
    // down here.
    EXPECT_TRUE(QString::fromUtf8(test::readFile(program + "/failure.txt")).contains(std::strerror(EFBIG)))
        << test::readFile(program + "/failure.txt").toStdString();
    QStringList after = QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // These two come from the restarted program, not from the copy, so they are taken out before
    // the comparison.
    after.removeAll("ran.txt");
    after.removeAll("failure.txt");
    EXPECT_EQ(after, before);
    EXPECT_FALSE(QFileInfo::exists(work)) << "the work folder is removed after a failure too";
}

// Between the program's check of the update and the helper's copy, another user swaps the unpacked
// folder for one of theirs: a link to their folder, or a folder they can write in. The helper checks the
// whole path from the cache folder down and copies only through the folder it checked.
TEST(SelfUpdate, AnUnpackedFolderSwappedAfterTheCheckIsNotInstalled)
{
    // One way to swap the folder, with the piece of text that the reason for refusing it must
    // contain.
    struct Case {
        const char* name;
        std::function<bool(const QString& unpacked, const QString& theirs)> swap;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"a link to their folder",
         [](const QString& unpacked, const QString& theirs) {
             return QDir(unpacked).removeRecursively() && QFile::link(theirs, unpacked);
         },
         "is a link, which is not followed"},
        {"a folder they can write in",
         [](const QString& unpacked, const QString& theirs) {
             // The mode is set explicitly, because a umask would normally strip the write bit for
             // others from a new folder.
             return QDir(unpacked).removeRecursively() && QDir().rename(theirs, unpacked) &&
                    ::chmod(QFile::encodeName(unpacked).constData(), 0777) == 0;
         },
         "can be written by other users"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case, so a ran.txt from the case before cannot satisfy the wait.
        QTemporaryDir root;
        const auto copy = test::ProgramCopy::placeIn(root.filePath("program"));
        ASSERT_TRUE(copy);
        const QString& program = copy->folder;
        const QString work = root.filePath("cache/updates/update-1");
        ASSERT_TRUE(test::writeFile(work + "/unpacked/build.txt", "2"));
        ASSERT_TRUE(
            test::writeFile(work + "/unpacked/tavrik", copy->program, QFile::ReadOwner | QFile::ExeOwner));
        const QString theirs = root.filePath("theirs");
        ASSERT_TRUE(test::writeFile(theirs + "/build.txt", "666"));
        // Were this script installed and started, it would write `theirs` and not a build number.
        ASSERT_TRUE(test::writeFile(theirs + "/tavrik", "#!/bin/sh\necho theirs > ran.txt\n",
                                    QFile::ReadOwner | QFile::ExeOwner));
        // Done before the helper starts, so the helper meets the path already swapped, as it would
        // after a swap in between.
        ASSERT_TRUE(c.swap(work + "/unpacked", theirs));

        QProcess helper;
        helper.start(program + "/tavrik-update-helper",
                     {QString::number(anEndedProcessId()), work + "/unpacked", program, program + "/tavrik",
                      work, root.filePath("cache")});
        ASSERT_TRUE(helper.waitForFinished(30000));
        EXPECT_EQ(helper.exitCode(), 1);

        ASSERT_TRUE(test::waitUntil([&] { return !test::readFile(program + "/ran.txt").isEmpty(); }, 30000))
            << "the old program was not started again";
        EXPECT_EQ(test::readFile(program + "/ran.txt"), "1");
        EXPECT_EQ(test::readFile(program + "/build.txt"), "1");
        EXPECT_TRUE(QString::fromUtf8(test::readFile(program + "/failure.txt")).contains(c.reason))
            << test::readFile(program + "/failure.txt").toStdString();
    }
}

TEST(SelfUpdate, AProgramThatIsUpToDateInstallsNothing)
{
    QTemporaryDir root;
    testserver::TestServer server;
    server.start();
    const QString program = root.filePath("program");
    QDir().mkpath(program);
    // The helper is not copied, as no step here should need it.
    QFile::copy(QStringLiteral(TAVRIK_UPDATE_PROBE), program + "/tavrik");
    ASSERT_TRUE(test::writeFile(program + "/build.txt", "2"));
    // Two reasons for no update at once: the build equals the local 2, and there is no entry for
    // linux.
    server.setAppVersion({{"build", 2}, {"windows", {{"url", server.origin() + "/downloads/x.zip"}}}});

    QProcess run;
    run.start(program + "/tavrik", {"--update", QString::fromStdString(server.apiBase())});
    ASSERT_TRUE(test::waitUntil([&] { return run.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(run.exitCode(), 3) << run.readAllStandardOutput().toStdString();
    EXPECT_EQ(server.requestCount("/downloads/x.zip"), 0);
    server.stop();
}

} // namespace
} // namespace tavrik::update
