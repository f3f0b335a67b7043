/*
 * Drives the signed-in program in a window 860 pixels wide, where opening a list pushes a page on
 * the router. The tests begin with startSignedIn, then reach their page through a list's card, a
 * router path or the frame's own tabs. Data goes in through the repository, and the checks poll
 * with waitUntil, since storing, syncing and layout finish in later turns of the event loop.
 * Playback is observed on a fake player that the fixture's factory hands to the services. The
 * language test sets the application-wide locale and puts it back for each page, so that the next
 * one is measured left to right.
 */
#include "../features/media/media_fakes.h"
#include "scenario_fixture.h"

#include "core/theme/app_colors.h"
#include "features/home/list_card.h"
#include "features/lists/list_screen.h"
#include "features/media/now_playing.h"
#include "features/settings/settings_screen.h"
#include "features/share_intake/share_payload.h"
#include "features/shared/refresh_button.h"
#include "features/shared/section_bar.h"
#include "features/shared/title_bar.h"
#include "features/shell/shell_tabs.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"
#include "l10n/gen/app_localizations_ar.h"

#include <QFile>
#include <QHBoxLayout>
#include <QSlider>

namespace tavrik::ui {
namespace {

// A window too narrow for the lists' detail pane: a list opens as a page of its own over the frame.
class PushedPagesScenarioTest : public ScenarioFixture {
protected:
    // The factory has to run after this constructor is done: the initializer of audio runs once
    // the base is built and would set a pointer stored earlier back to null.
    PushedPagesScenarioTest()
        : ScenarioFixture({.makeAudioPlayer = [this] {
            auto made = std::make_unique<test::FakeAudioPlayer>();
            // Only a borrowed pointer is kept; ownership leaves with the return value, so audio is
            // valid no longer than the player's new owner keeps it.
            audio = made.get();
            return made;
        }})
    {
    }

    // An ASSERT that fails in here only leaves this method, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void startSignedIn()
    {
        startAsMain();
        // The width decides how a list opens. In a window of 1280 it opens in the pane and the
        // path stays "/", and openFromItsCard would then wait in vain for a ListScreen as the
        // router's current page.
        root->resize(860, 800);
        ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
        ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    }

    // A recording uploaded to the server and stored, as a finished upload leaves it.
    db::MediaItem uploadedRecording(const QString& id)
    {
        const QString path = dir.filePath(id + QStringLiteral(".m4a"));
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'a'));
        // Closing flushes the 2048 bytes to disk; the upload is given the path and not this open
        // file.
        file.close();
        const Json row =
            test::await(appServices->apiClientProvider.read().uploadMedia(path, QStringLiteral("audio"), id));
        return test::await(appServices->repositoryProvider.read().upsertMedia(row));
    }

    // The task refers to its recording by id only, so the media row is stored separately; the
    // tests here store it first.
    db::Task voiceTask(const QString& listId, const QString& title, const QString& mediaId)
    {
        return test::await(appServices->write([=](repo::Repository& r) {
            return r.createTask(listId, title, {.type = QStringLiteral("voice"), .mediaId = mediaId});
        }));
    }

    // Opens the list from its card on the lists tab, as a user would.
    ListScreen* openFromItsCard(const QString& listId)
    {
        // Failed steps are recorded and the method goes on, so the caller has to check the
        // returned page before using it.
        EXPECT_TRUE(chooseTab(tabs::lists));
        ListCard* card = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            // The card is looked up anew on each poll, so after a timeout it is null, which click
            // reports as "not found".
            return (card =
                        shownWidget<ListCard>([&](ListCard* found) { return found->list().id == listId; }));
        }));
        EXPECT_TRUE(click(card));
        ListScreen* page = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            // Asking the router for its current page, instead of searching the visible widgets,
            // proves that the list was pushed and not opened in a pane.
            page = qobject_cast<ListScreen*>(router().currentPage());
            return page && page->showsList();
        }));
        return page;
    }

    // The point is in widget coordinates, which match the pixels of the grabbed image at a device
    // pixel ratio of 1.
    QColor pixelAt(QWidget* widget, const QPoint& at) { return widget->grab().toImage().pixelColor(at); }

    test::FakeAudioPlayer* audio = nullptr;
};

TEST_F(PushedPagesScenarioTest, ARecordingPlayedOnAPushedListPageShowsTheBarAndOnlyAStoredOneCanBePlayed)
{
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    const db::TaskList list = test::await(
        appServices->write([](repo::Repository& r) { return r.createList(QStringLiteral("Interviews")); }));
    uploadedRecording(QStringLiteral("rec-1"));
    const db::Task heard = voiceTask(list.id, QStringLiteral("Call with Dana"), QStringLiteral("rec-1"));
    // A recording made offline: stored, but without the address that its upload brings.
    test::await(appServices->repositoryProvider.read().upsertMedia({{"id", "rec-2"},
                                                                    {"kind", "audio"},
                                                                    {"created_at", "2026-01-01T00:00:00Z"},
                                                                    {"updated_at", "2026-01-01T00:00:00Z"}}));
    const db::Task waiting = voiceTask(list.id, QStringLiteral("Waiting to upload"), QStringLiteral("rec-2"));

    ListScreen* page = openFromItsCard(list.id);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(router().stack().size(), 2) << "pushed over the frame";
    TaskRowsView* rows = page->taskList()->rows();
    // The rows are laid out some time after the page opens; until then the button has an empty
    // rectangle whose centre would be a meaningless place to click or sample.
    ASSERT_TRUE(
        test::waitUntil([&] { return !rows->partRect(waiting.id, TaskRowPart::playButton).isEmpty(); }));

    // The button of the recording without an address looks disabled, in neutral 400, and plays nothing.
    const auto ink = [&](const db::Task& task) {
        // The rectangle is read again for each sample, so a row that moved is still hit. With the
        // button's centre at (40, 20) the pixel sampled is (32, 20).
        const QRect button = rows->partRect(task.id, TaskRowPart::playButton);
        // The ring of the circle, on its leading side.
        return pixelAt(rows->viewport(), QPoint(button.center().x() - 8, button.center().y()));
    };
    const QColor neutral = AppColors::neutral400();
    const QColor accent = AppColors::current().accent;
    // Adds up the differences of the three channels, so blended edges of the ring may differ a
    // little. (160, 160, 160) and (150, 170, 175) differ by 10 + 10 + 15 = 35 and count as near;
    // 20 on each channel makes 60 and does not.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <
               60;
    };
    ASSERT_TRUE(test::waitUntil([&] { return near(ink(waiting), neutral); }))
        << ink(waiting).name().toStdString();
    ASSERT_TRUE(click(rows->viewport(), rows->partRect(waiting.id, TaskRowPart::playButton).center()));
    // That nothing happens cannot be waited for, so the pending events are handled first; a
    // playback started by the click through them would show in the two checks below.
    test::drainEvents();
    EXPECT_FALSE(appServices->mediaPlayer().currentId().has_value());
    EXPECT_TRUE(audio->played.isEmpty());

    // The stored recording plays, and the bar with its title, seek and stop shows over the pushed page.
    ASSERT_TRUE(click(rows->viewport(), rows->partRect(heard.id, TaskRowPart::playButton).center()));
    NowPlayingBar* bar = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Searched from the window and not from the page, since the bar belongs to the frame
        // around the pushed pages.
        bar = root->findChild<NowPlayingBar*>();
        return bar && bar->isVisible();
    }));
    EXPECT_EQ(bar->titleText(), heard.title);
    EXPECT_TRUE(bar->slider()->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return near(ink(heard), accent); }))
        << "the current item is in the accent";

    ASSERT_TRUE(click(bar->stopButton()));
    // The same pointer is read after the stop, so the bar has to be hidden and not deleted.
    EXPECT_TRUE(test::waitUntil([&] { return !bar->isVisible(); }));
}

TEST_F(PushedPagesScenarioTest, APushedListPageSyncsByHandAndOpensTheSettingsByKey)
{
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    const db::TaskList list = test::await(
        appServices->write([](repo::Repository& r) { return r.createList(QStringLiteral("Errands")); }));
    ListScreen* page = openFromItsCard(list.id);
    ASSERT_NE(page, nullptr);
    // The first sync must be over before requests are counted, or its own requests would pass for
    // those of the button.
    ASSERT_TRUE(test::waitUntil([&] { return syncState() == sync::SyncState::synced; }));

    // Another device adds a task; the refresh button brings it at once, without the periodic sync.
    const int syncs = server.requestCount("/sync/");
    ASSERT_TRUE(click(page->refreshButton()->button()));
    EXPECT_TRUE(test::waitUntil([&] { return server.requestCount("/sync/") > syncs; }));
    EXPECT_TRUE(test::waitUntil([&] { return !page->refreshButton()->isBusy(); }));

    // Counted afresh once the button is no longer busy, so that the sync by hand is not credited
    // to F5.
    const int before = server.requestCount("/sync/");
    page->menuButton()->setFocus();
    QTest::keyClick(page->menuButton(), Qt::Key_F5);
    EXPECT_TRUE(test::waitUntil([&] { return server.requestCount("/sync/") > before; }));

    QTest::keyClick(page->menuButton(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(test::waitUntil([&] { return qobject_cast<SettingsScreen*>(router().currentPage()); }));
}

TEST_F(PushedPagesScenarioTest, TitleBarsKeepTheirLeadingGapAtTheLeadingEndAndFollowTheLanguage)
{
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    // Each path comes with the extra value its page is pushed with; only the share page gets one,
    // its payload.
    const std::vector<std::pair<const char*, QVariant>> pages{
        {"/review", {}},
        {"/calendar", {}},
        {"/settings", {}},
        {"/archive", {}},
        {"/task/no-such-task", {}},
        {"/share", QVariant::fromValue(SharePayload{.text = QStringLiteral("Minutes of Monday")})}};
    for (const auto& [path, extra] : pages) {
        router().push(QString::fromLatin1(path), extra);
        test::drainEvents();
        auto* bar = router().currentPage()->findChild<TitleBar*>();
        ASSERT_NE(bar, nullptr) << path;
        // The margins are physical sides: left is the leading one in English and the trailing one
        // in Arabic. A bar with left 8 and right 16 must turn into left 16 and right 8.
        const int leading = bar->row()->contentsMargins().left();
        const int trailing = bar->row()->contentsMargins().right();
        const QString title = bar->title();

        appServices->settings.setLocale(QStringLiteral("ar"));
        test::drainEvents();
        EXPECT_EQ(bar->layoutDirection(), Qt::RightToLeft) << path;
        EXPECT_EQ(bar->row()->contentsMargins().right(), leading) << path;
        EXPECT_EQ(bar->row()->contentsMargins().left(), trailing) << path;
        // A page may have no title, and then there is nothing to compare; a title that is there
        // has to change with the language.
        EXPECT_TRUE(title.isEmpty() || bar->title() != title) << path << " " << title.toStdString();
        if (auto* back = bar->findChild<QToolButton*>(QStringLiteral("backButton"))) {
            EXPECT_EQ(back->toolTip(), AppLocalizationsAr().back()) << path;
        }

        // Without the return to English the next page would be measured right to left, with
        // leading and trailing exchanged.
        appServices->settings.setLocale(QStringLiteral("en"));
        test::drainEvents();
        EXPECT_EQ(bar->row()->contentsMargins().left(), leading) << path;
        if (auto* back = bar->findChild<QToolButton*>(QStringLiteral("backButton"))) {
            EXPECT_EQ(back->toolTip(), AppLocalizationsEn().back()) << path;
        }
        router().pop();
        test::drainEvents();
    }
}

TEST_F(PushedPagesScenarioTest, TabShowsOneFrameOnTheRailAndAClickTakesItAway)
{
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    auto* shell = shownWidget<AppShell>();
    ASSERT_NE(shell, nullptr);
    // A widget reports focus only in the active window, so hasFocus below depends on this.
    QApplication::setActiveWindow(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    // The keys and the buttons share their order, so the index of one finds the other; value gives
    // null for an index out of range.
    QToolButton* lists = shell->destinations().value(shell->tabKeys().indexOf(tabs::lists));
    ASSERT_NE(lists, nullptr);
    // Taken before any focus is set, as the picture to compare with.
    const QImage before = lists->grab().toImage();

    // Tab from the destination before it, as the keyboard moves.
    QToolButton* today = shell->destinations().value(0);
    today->setFocus(Qt::TabFocusReason);
    QTest::keyClick(today, Qt::Key_Tab);
    ASSERT_TRUE(lists->hasFocus());
    auto* frame = lists->findChild<QWidget*>(QStringLiteral("focusFrame"));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_NE(lists->grab().toImage(), before) << "the frame is drawn";

    // The frame is checked directly after the click with no waiting, so it has to be hidden while
    // the click is handled.
    QTest::mouseClick(shell, Qt::LeftButton, {}, QPoint(shell->width() / 2, shell->height() / 2));
    EXPECT_FALSE(frame->isVisible());
}

} // namespace
} // namespace tavrik::ui
