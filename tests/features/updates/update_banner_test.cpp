/*
 * Drives the update banner through its states: hidden, offering an update, installing, failed and
 * dismissed. The test holds both ends that the banner waits on. One promise stands for the update
 * check, and a new one is made for each installation the banner starts. A test calls build()
 * first, then answer() to finish the check, and from there clicks the banner's buttons or reports
 * progress and failure through what the installer stored. Results reach the banner through the
 * event loop, so events are drained or waited for before the widgets are read.
 */
#include "features/updates/update_banner.h"

#include "async.h"
#include "hang_guard.h"
#include "data/update/update_error.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using update::AppUpdate;

// A banner over a check and an installer that the test answers by hand.
class UpdateBannerTest : public ::testing::Test {
protected:
    // Marks the check as running before a banner takes its future; it stays unfinished until
    // answer().
    UpdateBannerTest() { check.start(); }

    // Has to come before the other helpers, since banner is null until then. The host is the
    // banner's parent and deletes it.
    void build(bool packagedCopy = false)
    {
        banner = new UpdateBanner(
            check.future(),
            [this](const AppUpdate& update, update::ProgressCallback progress) {
                // The installer installs nothing. It records the update, keeps the progress
                // callback for the test to call, and returns a future that stays open until the
                // test finishes it. A second attempt replaces the promise of the first.
                installed.push_back(update);
                reportProgress = std::move(progress);
                installation = std::make_unique<QPromise<void>>();
                installation->start();
                return installation->future();
            },
            packagedCopy, &host);
        host.resize(400, 160);
        host.show();
    }

    // Works once per test: a finished promise takes no further result. The result is added before
    // finish() for the same reason.
    void answer(std::optional<AppUpdate> update)
    {
        check.addResult(std::move(update));
        check.finish();
        test::drainEvents();
    }

    // Gives an empty string for a label that is missing or hidden, so comparing with "" checks
    // that the user sees no such text.
    QString label(const char* name) const
    {
        auto* found = banner->findChild<QLabel*>(name);
        return found && found->isVisible() ? found->text() : QString();
    }
    QPushButton* updateButton() const { return banner->findChild<QPushButton*>("textButton"); }
    QProgressBar* bar() const { return banner->findChild<QProgressBar*>(); }

    QPromise<std::optional<AppUpdate>> check;
    QWidget host;
    UpdateBanner* banner = nullptr;
    std::vector<AppUpdate> installed;
    update::ProgressCallback reportProgress;
    std::unique_ptr<QPromise<void>> installation;
    const AppUpdate update{"2.0.0", 42, "Faster sync", "https://example.com/t.zip", "ab"};
    const QString failure = "The update could not be installed, so this version was kept: disk full";
};

TEST_F(UpdateBannerTest, TakesNoRoomUntilAnUpdateIsFoundAndAfterLater)
{
    build();
    EXPECT_FALSE(banner->isVisible()) << "while the check runs";
    answer(update);
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(label("updateTitle"), "Version 2.0.0 is available");
    EXPECT_EQ(label("updateNotes"), "Faster sync");
    EXPECT_TRUE(updateButton()->isVisible());
    // In a button's text a single ampersand marks a shortcut key and a double one shows as a plain
    // "&".
    EXPECT_EQ(updateButton()->text().replace("&&", "&"), "Update & restart");
    EXPECT_EQ(banner->findChild<QToolButton*>()->toolTip(), "Later");

    banner->findChild<QToolButton*>()->click();
    EXPECT_FALSE(banner->isVisible());
    // A banner built later shows the same answer again.
    auto* again = new UpdateBanner(check.future(), UpdateBanner::Installer{}, false, &host);
    test::drainEvents();
    EXPECT_TRUE(again->isVisible());
}

TEST_F(UpdateBannerTest, NoUpdateShowsNothing)
{
    build();
    answer(std::nullopt);
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(UpdateBannerTest, InstallingShowsProgressAndAFailureBringsTheButtonBack)
{
    build();
    answer(update);
    updateButton()->click();
    ASSERT_EQ(installed, std::vector<AppUpdate>{update});
    EXPECT_FALSE(updateButton()->isVisible());
    ASSERT_TRUE(bar()->isVisible());
    EXPECT_EQ(bar()->maximum(), 0) << "indeterminate until a fraction is known";

    reportProgress(0.25);
    EXPECT_EQ(banner->progress(), 0.25);
    // Compares the share and not a fixed value: with a maximum of 100, a quarter has to show as
    // 25.
    EXPECT_EQ(bar()->value() * 4, bar()->maximum());

    // The exception is stored before finish(), which then ends the installation as failed. The
    // banner shows the error's own message, without words added to it.
    installation->setException(std::make_exception_ptr(
        update::UpdateError("The downloaded update is corrupt (checksum mismatch).")));
    installation->finish();
    ASSERT_TRUE(test::waitUntil([&] { return updateButton()->isVisible(); }));
    EXPECT_EQ(label("updateError"), "The downloaded update is corrupt (checksum mismatch).");
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(banner->progress(), std::nullopt);

    updateButton()->click();
    // The failed attempt was recorded too, so two entries mean that the second click started the
    // installer again.
    EXPECT_EQ(installed.size(), 2u);
    EXPECT_EQ(label("updateError"), "") << "a new attempt clears the last error";
}

TEST_F(UpdateBannerTest, AnUpdateThatFailedBeforeTheStartIsReportedWithOrWithoutAnOffer)
{
    build();
    banner->showFailure(failure);
    EXPECT_TRUE(banner->isVisible()) << "while the check runs";
    EXPECT_EQ(label("updateError"), failure);
    EXPECT_EQ(label("updateTitle"), "");
    EXPECT_FALSE(updateButton()->isVisible());
    // The offer joins the failure already on display and doesn't replace it; "Later" then hides
    // both together.
    answer(update);
    EXPECT_EQ(label("updateTitle"), "Version 2.0.0 is available");
    EXPECT_EQ(label("updateError"), failure);
    EXPECT_TRUE(updateButton()->isVisible());
    banner->findChild<QToolButton*>()->click();
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(UpdateBannerTest, APackagedCopyIsToldWhereItsUpdatesComeFrom)
{
    build(true);
    answer(update);
    ASSERT_TRUE(banner->isVisible());
    EXPECT_FALSE(updateButton()->isVisible());
    bool told = false;
    // Searches the banner's labels by their text and asks for a visible one, so a hidden hint
    // would not count.
    for (QLabel* line : banner->findChildren<QLabel*>())
        told = told || (line->isVisible() && line->text().contains("package manager"));
    EXPECT_TRUE(told);
}

TEST_F(UpdateBannerTest, LongNotesAreCutToTwoLinesWithAnEllipsis)
{
    build();
    AppUpdate wordy = update;
    // 35 characters repeated 30 times make 1050, far more than two lines of a banner 400 pixels
    // wide can hold.
    wordy.notes = QString("Faster sync and many more changes. ").repeated(30);
    answer(wordy);
    const QString shown = label("updateNotes");
    EXPECT_LT(shown.size(), wordy.notes.size());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
}

TEST_F(UpdateBannerTest, AServerRecordWithMarkupAndAMegabyteOfNotesShowsAsPlainTextWithoutStallingTheDownload)
{
    build();
    AppUpdate hostile = update;
    hostile.version = QStringLiteral("2.0 <b>beta</b> & more");
    // The sentence has 27 characters, so the division gives 155,344 repeats and 4,194,288
    // characters.
    hostile.notes = QStringLiteral("Faster <i>sync</i> & more. ").repeated(4 * 1024 * 1024 / 27);
    QElapsedTimer taken;
    // Started before the answer, so the time covers the first layout, the ten progress steps and
    // the resize.
    taken.start();
    answer(hostile);
    // The tags and the ampersand appear as they were sent: the label treats the version as plain
    // text, not as markup.
    EXPECT_EQ(label("updateTitle"), "Version 2.0 <b>beta</b> & more is available");
    EXPECT_TRUE(label("updateNotes").startsWith("Faster <i>sync</i> & more."));
    updateButton()->click();
    // Every step of the download lays the banner out again.
    for (int step = 1; step <= 10; ++step)
        reportProgress(step / 10.0);
    host.resize(380, 160);
    test::drainEvents();
    EXPECT_LT(taken.elapsed(), test::hangGuardMs);
    // Two lines of no more characters than pixels of width: the megabyte is cut before it is laid out.
    const auto* notes = banner->findChild<QLabel*>("updateNotes");
    // With a width of zero the next bound would say little about the cut. At 300 pixels it allows
    // 601 characters, the last one for the ellipsis.
    EXPECT_GT(notes->width(), 0);
    EXPECT_LE(notes->text().size(), 2 * notes->width() + 1);
}

} // namespace
} // namespace tavrik::ui
