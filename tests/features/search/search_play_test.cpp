/*
 * Puts one voice task on the search screen and checks the play button of its row with mouse clicks
 * and pixel reads. Each test stores the task, opens the screen with the hooks it wants to observe,
 * and only then asks for row geometry, since that lookup goes through the screen pointer set on
 * opening. One test reads the log of hook calls; the other swaps two hooks to choose the button's
 * look and trigger the repaint itself.
 */
#include "search_fixture.h"

#include "core/theme/app_colors.h"
#include "features/search/search_controller.h"
#include "features/search/search_results_model.h"
#include "features/search/search_results_view.h"
#include "features/search/search_screen.h"

#include <QImage>
#include <QTest>

namespace tavrik::test {
namespace {

using RowKind = ui::SearchResultsModel::RowKind;

class SearchPlayTest : public SearchFixture {
protected:
    // A voice task of the main list whose recording is stored with its address.
    db::Task voiceTask(const QString& title)
    {
        // The media row is stored before the task, so the mediaId set below already has its
        // recording.
        db::MediaItem media;
        media.id = newId();
        media.createdAt = media.updatedAt = at(5);
        media.kind = QStringLiteral("audio");
        media.url = QStringLiteral("https://media.example.org/") + media.id + QStringLiteral(".m4a");
        putRaw<db::MediaItemsTable>(media);
        return task(list(QStringLiteral("Today"), true).id, title, at(6), [&](db::Task& made) {
            made.type = QStringLiteral("voice");
            made.mediaId = media.id;
        });
    }
    // Expects exactly one stored item: the wait is for a total of 1, so a test with more items
    // needs another condition.
    ui::SearchResultsView* openScreen(ui::TaskRowHooks hooks)
    {
        router([this, hooks] {
            m_screen = new ui::SearchScreen(appServices(), hooks);
            return m_screen;
        });
        waitUntil([&] { return m_screen->controller().results().total() == 1; });
        return m_screen->resultsView();
    }
    ui::TaskRowGeometry rowOf(const db::Task& task)
    {
        // The row is found by kind and id because headings take up rows too.
        ui::SearchResultsView* view = m_screen->resultsView();
        return view->taskGeometry(view->resultsModel().rowOf(RowKind::task, task.id));
    }

    // Set when the router runs the factory in openScreen and null until then, so rowOf must come
    // later.
    ui::SearchScreen* m_screen = nullptr;
};

TEST_F(SearchPlayTest, AVoiceTasksPlayButtonPlaysItsRecordingAndTheRestOfTheRowOpensTheEditor)
{
    const db::Task memo = voiceTask(QStringLiteral("Call the plumber"));
    ui::SearchResultsView* view = openScreen(log.hooks());
    ASSERT_EQ(view->resultsModel().rowCount(), 2) << "the heading and the task";
    const ui::TaskRowGeometry g = rowOf(memo);
    // A null rectangle still has a centre, so without this check the click would just land near
    // the viewport's corner.
    ASSERT_FALSE(g.playButton.isNull());

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, g.playButton.center());
    ASSERT_TRUE(waitUntil([&] { return !log.calls.isEmpty(); }));
    // Both %1 take the media id. The whole list is compared, so an editor call from the same click
    // would fail here.
    EXPECT_EQ(
        log.calls,
        QStringList{
            QStringLiteral("play %1 Call the plumber https://media.example.org/%1.m4a").arg(*memo.mediaId)});

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, g.title.center());
    EXPECT_EQ(log.calls.last(), u"editor Call the plumber");
}

// The button shows what the player says of the recording, and follows it.
TEST_F(SearchPlayTest, APlayButtonIsPaintedAsThePlayerAndTheRecordingHaveIt)
{
    const db::Task memo = voiceTask(QStringLiteral("Call the plumber"));
    // The hooks hold references to these two locals, so a new value in look is what the next paint
    // asks for.
    ui::PlayButtonLook look;
    std::function<void()> repaint;
    ui::TaskRowHooks hooks = log.hooks();
    hooks.playButton = [&look](const QString&) { return look; };
    hooks.watchPlayer = [&repaint](std::function<void()> call) { repaint = std::move(call); };
    ui::SearchResultsView* view = openScreen(hooks);
    // The view must have handed over its callback by now; calling an empty std::function throws.
    ASSERT_TRUE(repaint);
    const QRect button = rowOf(memo).playButton;
    // The play sign covers the middle of the button whole.
    const auto inkOf = [&] {
        // The centre is taken from the image's own rectangle, which still holds when a scaled
        // display makes the image larger than the button.
        const QImage shown = view->viewport()->grab(button).toImage();
        return shown.pixelColor(shown.rect().center());
    };
    struct Case {
        const char* what;
        ui::PlayButtonLook look;
        QColor ink;
    };
    const ui::AppPalette& colors = ui::AppColors::current();
    for (const Case& each : {
             Case{"not stored with its address", {.enabled = false}, colors.neutral400},
             Case{"ready to play", {.enabled = true}, colors.neutral500},
             Case{"the player's item", {.enabled = true, .current = true}, colors.accent},
         }) {
        look = each.look;
        repaint();
        EXPECT_EQ(inkOf().name(), each.ink.name()) << each.what;
    }
}

} // namespace
} // namespace tavrik::test
