/*
 * Runs installUpdate against local HTTP servers with zip archives built in memory, and checks the
 * text of each failure and what is left on disk. Most tests publish an archive through offer(),
 * which returns an update with a matching digest, then spoil one part of it or of the install
 * place and pass it to failureOf(). That runs the install to its end and turns the exception into
 * text to compare. The program file, the quit counter and the list of work folders then show that
 * a refused update changed nothing. The last two tests call the folder rules directly, without a
 * server.
 */
#include "test_files.h"

#include "data/update/program_folder.h"
#include "data/update/update_error.h"
#include "data/update/update_installer.h"
#include "platform/http/http_error.h"

#include "archive_builder.h"
#include "async.h"
#include "failures.h"
#include "fake_timers.h"
#include "file_size_limit.h"
#include "hang_guard.h"
#include "local_http_server.h"
#include "test_server/test_server.h"
#include "trickled_answer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace tavrik::update {
namespace {

using test::ArchiveEntry;

// The hex comes out in lower case, which the test of a digest in capitals relies on to get a text
// that differs only in case.
QString digestOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Bytes that do not compress, so the archive is as large as its contents.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    // Each generate() call gives 32 bits, of which the cast keeps the lowest 8, so every byte
    // takes a call of its own.
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::global()->generate());
    return bytes;
}

// What the download has written so far into the folder: the file gets its name only once whole, so
// until then it is seen through the process's open files.
qint64 bytesIn(const QString& folder)
{
    // Takes the largest file and not the sum, despite the name: two descriptors open on the same
    // 500 byte file give 500, not 1000. The System filter is needed because the link of a
    // descriptor whose file has no name points to nothing that exists, and QDir leaves such links
    // out otherwise.
    qint64 total = 0;
    for (const QFileInfo& descriptor :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System)) {
        // The slash keeps a sibling whose name merely begins the same from matching: "/w/a" must
        // not match "/w/ab/file". The size is read through the descriptor's own path, which
        // reaches the open file even when it has no name in the folder.
        if (descriptor.symLinkTarget().startsWith(folder + QLatin1Char('/')))
            total = std::max(total, QFileInfo(descriptor.absoluteFilePath()).size());
    }
    return total;
}

// Installs into a program folder of its own; every test here fails before the helper would start,
// so the folder must stay exactly as it was.
class UpdateInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.start();
        ASSERT_TRUE(test::writeFile(programPath(), "old program"));
        // Neither the cache folder nor the work root below it is made here, so a test that needs
        // one to exist makes it first. The quit callback only counts, so a test can tell that the
        // application was not asked to close.
        place = {.programPath = programPath(),
                 .helperPath = QStringLiteral(TAVRIK_UPDATE_HELPER),
                 .workRoot = root.filePath("cache/Tavrik/updates"),
                 .cacheFolder = root.filePath("cache"),
                 .processId = QCoreApplication::applicationPid(),
                 .quit = [this] { ++quits; }};
    }
    void TearDown() override { server.stop(); }

    // Built from root and not from place, so it still names the real old program while a test has
    // pointed place.programPath elsewhere.
    QString programPath() const { return root.filePath("program/tavrik"); }
    // The work folders now under the work root.
    QStringList workFolders() const
    {
        // A work root that does not exist gives an empty list as well, so an empty result means
        // that no work folder is left, not that the root is there. Hidden entries are included so
        // that none is overlooked.
        return QDir(place.workRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // The digest is taken from the same bytes that are served, so the update is valid until a test
    // changes a field. With sendsLength false the answer does not tell its size.
    AppUpdate offer(const QByteArray& archive, bool sendsLength = true)
    {
        const std::string url = server.offerDownload("tavrik.zip", archive.toStdString(), sendsLength);
        return {"2.0", 2, "", QString::fromStdString(url), digestOf(archive)};
    }

    // The failure's text, or "<installed>" when it did not fail.
    QString failureOf(const AppUpdate& update)
    {
        auto future = installUpdate(
            update, place, [this](double f) { progress.push_back(f); }, &context);
        // waitForFinished blocks this thread without running its event loop, so the install is
        // first given the time to finish here.
        EXPECT_TRUE(test::waitUntil([&] { return future.isFinished(); }));
        try {
            // Rethrows the exception stored in the future, if there is one; without one the next
            // line is reached.
            future.waitForFinished();
            return QStringLiteral("<installed>");
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    }

    QTemporaryDir root;
    testserver::TestServer server;
    // Filled by SetUp and read by failureOf at each call, so a test changes the install place by
    // editing this member first.
    InstallPlace place;
    QObject context;
    // The reported fractions in their order. They are not cleared between installs, so several
    // failureOf calls in one test add to the same list.
    std::vector<double> progress;
    int quits = 0;
};

TEST_F(UpdateInstallerTest, RefusedBeforeAnyDownload)
{
    // One valid offer serves all the cases; each spoils a copy of it or the place, so only that
    // one change can be the cause of the refusal.
    const AppUpdate good = offer(test::zipArchive({{"tavrik", "new"}}));
    struct Case {
        const char* name;
        std::function<void(AppUpdate&, InstallPlace&)> change;
        const char* message;
    };
    const std::vector<Case> cases{
        {"no digest", [](AppUpdate& u, InstallPlace&) { u.sha256.clear(); },
         "The update has no SHA-256 digest, so it was not installed."},
        {"plain http to another computer",
         [](AppUpdate& u, InstallPlace&) { u.zipUrl = "http://example.com/tavrik.zip"; },
         "The update's address must be an https address."},
        {"installed by the package manager",
         [](AppUpdate&, InstallPlace& p) { p.programPath = "/usr/bin/tavrik"; },
         "This copy was installed by the system's package manager: updates come from there."},
        // Not even the superuser can make a file there.
        {"program folder not writable",
         [](AppUpdate&, InstallPlace& p) { p.programPath = "/proc/self/fdinfo/tavrik"; },
         "The program folder /proc/self/fdinfo is not writable, so the update cannot replace it."},
    };
    for (const Case& c : cases) {
        AppUpdate update = good;
        // failureOf reads the fixture's place and not a parameter, so the case edits the member
        // itself and it has to be put back before the next case.
        const InstallPlace kept = place;
        c.change(update, place);
        EXPECT_EQ(failureOf(update), c.message) << c.name;
        place = kept;
    }
    // Counted once after the loop: a single request from any case would make it differ from 0.
    EXPECT_EQ(server.requestCount("/downloads/tavrik.zip"), 0);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(test::readFile(programPath()), "old program");
}

TEST_F(UpdateInstallerTest, ACorruptDownloadIsRefusedAfterReportingItsProgress)
{
    // Random contents keep the archive above 300,000 bytes; repeated bytes would shrink it to
    // almost nothing and leave little progress to report.
    AppUpdate update = offer(test::zipArchive({{"tavrik", randomBytes(300'000)}}));
    update.sha256 = digestOf("something else");
    EXPECT_EQ(failureOf(update), "The downloaded update is corrupt (checksum mismatch).");
    ASSERT_FALSE(progress.empty());
    // Equal neighbours pass, a step back does not. The last value must be 1.0 although the install
    // fails, because the checksum can be judged only once the whole archive has arrived.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_EQ(test::readFile(programPath()), "old program");
    EXPECT_EQ(quits, 0);
}

TEST_F(UpdateInstallerTest, ADigestInCapitalsMatchesAndADownloadWithoutSizeReportsNoProgress)
{
    // The archive holds no program, so the install stops after the digest and the unpacking passed.
    AppUpdate update = offer(test::zipArchive({{"readme.txt", randomBytes(200'000)}}), false);
    // The digest still matches in value. Were the comparison sensitive to case, the failure would
    // be the checksum message and not the missing program.
    update.sha256 = update.sha256.toUpper();
    EXPECT_EQ(failureOf(update), "The update holds no program named tavrik.");
    // Without a size there is no whole to take a fraction of, so the callback must not be called
    // at all, not even with 0.
    EXPECT_TRUE(progress.empty());
}

TEST_F(UpdateInstallerTest, TheArchiveIsWrittenAsItArrivesIntoAPrivateFolderThatARefusalRemoves)
{
    // A folder of the user's own that others may list is used as it is: the work folder in it is closed.
    ASSERT_TRUE(QDir().mkpath(place.workRoot));
    // Qt's flags use one hex digit each for owner, current user, group and others, so 0x7755 is
    // mode 0755: others may list and enter the folder but not write in it.
    ASSERT_TRUE(QFile::setPermissions(place.workRoot, QFile::Permissions(0x7755)));
    const std::string archive = test::zipArchive({{"tavrik", randomBytes(2'000'000)}}).toStdString();
    // The archive and this value are declared before the server, whose handler reads them by
    // reference, so they outlive it.
    const size_t half = archive.size() / 2;
    // Sends half of the archive, then waits for the test before the rest.
    test::LocalHttpServer slow;
    slow.on("GET", "/tavrik.zip", [&](const test::RecordedRequest&, httplib::Response& response) {
        response.set_content_provider(archive.size(), "application/zip",
                                      [&](size_t offset, size_t, httplib::DataSink& sink) {
                                          // The provider is called again with the offset reached
                                          // so far. At offset 0 it sends the first half at once;
                                          // at offset half it waits for release(), and returning
                                          // false ends the answer if that never comes.
                                          if (offset == half && !slow.waitForRelease())
                                              return false;
                                          // With 2,000,100 bytes half is 1,000,050: the first call
                                          // writes bytes 0 to 1,000,049 and the second the
                                          // remaining 1,000,050.
                                          const size_t end = offset < half ? half : archive.size();
                                          return sink.write(archive.data() + offset, end - offset);
                                      });
    });
    slow.start();
    // The wrong digest makes the install end in a refusal once the second half has come, so the
    // removal of the work folder can be checked too.
    const AppUpdate update{"2.0", 2, "", slow.origin() + "/tavrik.zip", digestOf("something else")};

    auto future = installUpdate(update, place, {}, &context);
    QString workFile;
    const bool halfOnDisk = test::waitUntil(
        [&] {
            const QStringList folders = workFolders();
            workFile = folders.size() == 1 ? QDir(place.workRoot).filePath(folders.front()) : QString();
            // The empty check comes first for a reason: with an empty folder name bytesIn would
            // look for the prefix "/" and count any open file. Despite its name, workFile holds
            // the path of the work folder.
            return !workFile.isEmpty() && bytesIn(workFile) >= qint64(half);
        },
        test::hangGuardMs);
    // Read while the server still holds back the second half, since the folder is gone after the
    // refusal.
    const QFile::Permissions workMode = QFileInfo(workFile).permissions();
    // Comes before the checks, so the handler is let go whatever they find.
    slow.release();
    EXPECT_TRUE(halfOnDisk) << "the archive waits in memory";
    // This is mode 0700. Qt reports the owner's rights a second time as those of the current user,
    // so both sets are expected, and none for group or others.
    EXPECT_EQ(workMode, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                            QFile::WriteUser | QFile::ExeUser);
    EXPECT_EQ(QFileInfo(place.workRoot).permissions(), QFile::Permissions(0x7755))
        << "the folder of the work folders keeps its mode";

    ASSERT_TRUE(test::waitUntil([&] { return future.isFinished(); }, test::hangGuardMs));
    EXPECT_THROW(future.waitForFinished(), UpdateError);
    EXPECT_TRUE(workFolders().isEmpty()) << "a refused update leaves nothing behind";
}

// Where the work folders go, or in any folder above them up to the cache folder, another user's link
// planted in a shared cache folder, or a folder that others can write in: nothing is downloaded, and
// nothing there or behind the link changes.
TEST_F(UpdateInstallerTest, AWorkRootThatIsNotAFolderOfTheUsersOwnIsRefusedBeforeAnyDownload)
{
    const AppUpdate update = offer(test::zipArchive({{"tavrik", "new"}}));
    const QString elsewhere = root.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::setPermissions(elsewhere, QFile::Permissions(0x7755)));
    // The parent of the work root, cache/Tavrik, which lies between it and the cache folder.
    const QString above = QFileInfo(place.workRoot).path();
    struct Case {
        const char* name;
        QString where;
        // Returns whether the planting worked, so that a failed setup is not mistaken for a
        // refusal.
        std::function<bool(const QByteArray& where)> plant;
        const char* reason;
    };
    const auto link = [&](const QByteArray& where) {
        return QFile::link(elsewhere, QFile::decodeName(where));
    };
    // The mode is set in a second step because mkdir filters its mode through the umask, which
    // could take away the write right of others. 01777 is writable by everyone with the sticky
    // bit, as /tmp usually is.
    const auto shared = [](const QByteArray& where) {
        return ::mkdir(where.constData(), 0700) == 0 && ::chmod(where.constData(), 01777) == 0;
    };
    const std::vector<Case> cases{
        {"a link", place.workRoot, link, "is a link, which is not followed"},
        {"a folder that others can write in", place.workRoot, shared, "can be written by other users"},
        {"a link above it", above, link, "is a link, which is not followed"},
        {"a folder above it that others can write in", above, shared, "can be written by other users"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.where).path()));
        // Needed for the third case: the first two leave cache/Tavrik behind as the parent of
        // their work root, and that is where the link goes next. A folder that does not exist
        // counts as removed.
        ASSERT_TRUE(QDir(c.where).removeRecursively()) << "the work root an earlier case made";
        const QByteArray where = QFile::encodeName(c.where);
        ASSERT_TRUE(c.plant(where));
        // lstat describes the link itself and not its target, and st_mode holds the type as well
        // as the rights, so a link replaced by a folder would show up below.
        struct stat planted {};
        ::lstat(where.constData(), &planted);
        // The message names the folder at fault: for the cases above the work root that is
        // cache/Tavrik, not the work root.
        EXPECT_EQ(failureOf(update),
                  QStringLiteral("Could not prepare the update: the folder %1 %2").arg(c.where, c.reason));
        struct stat after {};
        ::lstat(where.constData(), &after);
        EXPECT_EQ(after.st_mode, planted.st_mode);
        EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "nothing was made behind the link";
        // remove() comes first because it deletes a link without touching its target. It fails on
        // a folder, which is then removed with its contents.
        ASSERT_TRUE(QFile::remove(c.where) || QDir(c.where).removeRecursively());
    }
    EXPECT_EQ(QFileInfo(elsewhere).permissions(), QFile::Permissions(0x7755))
        << "the link's target kept its mode";
    EXPECT_EQ(server.requestCount("/downloads/tavrik.zip"), 0);
    EXPECT_EQ(quits, 0);
}

TEST_F(UpdateInstallerTest, AFailedWriteOfTheDownloadStopsIt)
{
    const AppUpdate update = offer(test::zipArchive({{"tavrik", randomBytes(300'000)}}));
    QString failure;
    {
        // The limit of 65,536 bytes is far below the 300,000 random bytes, so writing fails
        // partway. The inner block ends the limit before the checks run.
        const test::FileSizeLimit limit(64 * 1024);
        failure = failureOf(update);
    }
    EXPECT_TRUE(failure.startsWith("Could not save the update: ")) << failure.toStdString();
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(UpdateInstallerTest, ALinkThatLeavesTheCopiedFolderIsRefused)
{
    // Inside the archive's root, but outside its top folder, which is what replaces the program.
    const AppUpdate update =
        offer(test::zipArchive({{"tavrik-2.0/tavrik", "new", {}, {}, 0755},
                                {"tavrik-2.0/data", {}, ArchiveEntry::Kind::Link, "../x"}}));
    // The link is named relative to the top folder, so "tavrik-2.0/data" appears as "data". Its
    // target "../x" leads from tavrik-2.0 to a neighbour of that folder.
    EXPECT_EQ(failureOf(update),
              "Could not unpack the update: the link \"data\" points outside the program folder");
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(test::readFile(programPath()), "old program");
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(UpdateInstallerTest, DownloadErrorsReachTheCallerAndLeaveNoWorkFolder)
{
    AppUpdate update = offer(test::zipArchive({{"tavrik", "new"}}));
    // Nothing is offered under this name, so the running server itself answers with 404.
    update.zipUrl = QString::fromStdString(server.origin() + "/downloads/missing.zip");
    const QString failure = failureOf(update);
    EXPECT_TRUE(failure.contains("404")) << failure.toStdString();
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(UpdateInstallerTest, AnArchiveTrickledForEverEndsAtTheDownloadDeadlineAndLeavesNoWorkFolder)
{
    using namespace std::chrono_literals;
    test::LocalHttpServer slow;
    const test::TrickledAnswer trickled;
    slow.on("GET", "/tavrik.zip", [&](const auto&, auto& response) { trickled.answer(response); });
    slow.start();
    test::FakeTimerFactory timers;
    const AppUpdate update{"2.0", 2, "", slow.origin() + QStringLiteral("/tavrik.zip"), digestOf("x")};

    auto installing = installUpdate(update, place, {}, &context, &timers);
    // The fake clock moves in steps of 50 seconds, so no real hour passes. The 2 hour bound lies
    // beyond the expected deadline, so an install without one fails here instead of running on.
    ASSERT_TRUE(trickled.stepUntil(
        timers, 50s, [&] { return installing.isFinished(); }, 2h));
    const auto error = test::errorOf<http::HttpError>(installing);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), http::HttpError::Kind::TotalTimeout);
    // One hour is 3600 seconds, or 72 steps of 50 seconds, so the clock can stand exactly at the
    // deadline.
    EXPECT_EQ(timers.now(), 1h);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(test::readFile(programPath()), "old program");
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST(SourceFolder, TheProgramAtTheRootOrInTheOnlyTopFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(test::writeFile(root.filePath("flat/tavrik"), "p"));
    ASSERT_TRUE(test::writeFile(root.filePath("nested/tavrik-2.0/tavrik"), "p"));
    ASSERT_TRUE(test::writeFile(root.filePath("empty/readme"), "r"));
    ASSERT_TRUE(test::writeFile(root.filePath("two/a/tavrik"), "p"));
    ASSERT_TRUE(test::writeFile(root.filePath("two/b/tavrik"), "p"));
    EXPECT_EQ(sourceFolderOf(root.filePath("flat"), "tavrik"), root.filePath("flat"));
    EXPECT_EQ(sourceFolderOf(root.filePath("nested"), "tavrik"), root.filePath("nested/tavrik-2.0"));
    // A null QString equals an empty one in Qt, so either passes as "no source folder".
    EXPECT_EQ(sourceFolderOf(root.filePath("empty"), "tavrik"), QString());
    // Both a and b hold the program, but with two top folders neither is chosen.
    EXPECT_EQ(sourceFolderOf(root.filePath("two"), "tavrik"), QString());
}

TEST(PackagedCopy, OnlyAProgramFolderInsideUsr)
{
    EXPECT_TRUE(isPackagedCopy("/usr/bin"));
    EXPECT_TRUE(isPackagedCopy("/usr/local/lib/tavrik"));
    // Begins with the letters of /usr but is another folder, so a bare prefix comparison would get
    // it wrong.
    EXPECT_FALSE(isPackagedCopy("/usrx/bin"));
    EXPECT_FALSE(isPackagedCopy(QDir::tempPath()));
}

} // namespace
} // namespace tavrik::update
