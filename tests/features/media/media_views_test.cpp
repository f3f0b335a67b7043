/*
 * Checks the widgets that present media: play buttons, read-aloud buttons, images with their
 * full-screen viewer, and the bar for the current recording. They sit in the fixture's window and
 * share its container, so several widgets follow one player, one reading state and one download of
 * an image. The tests click them as a user would or change the fake player directly, then compare
 * tips, texts, colours, geometry and request counts. Rows and downloads arrive through the event
 * loop, so checks that depend on them wait first.
 */
#include "media_fixture.h"

#include "debug_log.h"
#include "shown_text.h"

#include "core/theme/app_colors.h"
#include "features/media/image_viewer.h"
#include "features/media/media_image.h"
#include "features/media/media_play_button.h"
#include "features/media/now_playing.h"
#include "features/media/read_aloud_button.h"
#include "features/shared/section_bar.h"
#include "features/shared/toast.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

// Encodes a picture of a single colour in memory, so one pixel on the screen is enough to tell
// which file a view is showing.
QByteArray pngOf(const QColor& color)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class MediaViewsTest : public test::MediaWindowTest {
protected:
    // The window owns this layout as its parent, and add() needs it to exist.
    MediaViewsTest() { new QVBoxLayout(&window); }
    template <class View>
    View* add(View* view)
    {
        // The layout makes the window the parent of the view, so the fixture's destructor deletes
        // it. Returning the view in its own type lets a test create and place it in one line.
        window.layout()->addWidget(view);
        window.show();
        return view;
    }
    QString urlOf(const Json& row) { return QString::fromStdString(row["url"].get<std::string>()); }
};

TEST_F(MediaViewsTest, PlayButtonsFollowTheOnePlayer)
{
    storeMediaWithoutUrl("pending");
    storedMedia("a-1", "first", "a.m4a");
    storedMedia("b-2", "second", "b.m4a");
    auto* none = add(new MediaPlayButton(*appServices, "pending", 20));
    auto* a = add(new MediaPlayButton(*appServices, "a-1", 20, QStringLiteral("Standup")));
    auto* b = add(new MediaPlayButton(*appServices, "b-2", 22));
    // The buttons learn their URL after they are built. Waiting for the two that have one also
    // gives the third its time, so finding it disabled afterwards means more than that it is still
    // new.
    ASSERT_TRUE(waitUntil([&] { return a->isEnabled() && b->isEnabled(); }));
    EXPECT_FALSE(none->isEnabled()) << "a recording not yet uploaded cannot be played";
    EXPECT_EQ(a->toolTip(), u"Play recording");

    QTest::mouseClick(a, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return a->isPlaying(); }));
    EXPECT_EQ(a->toolTip(), u"Pause");
    EXPECT_EQ(player().title(), u"Standup");

    // B replaces A, whose button turns back to play and leaves the accent.
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return b->isPlaying(); }));
    // One player has one current item, so starting B is enough to change A, which was not clicked
    // again.
    EXPECT_FALSE(a->isCurrent());
    EXPECT_EQ(a->toolTip(), u"Play recording");

    // A finished item stays current and plays again from the start.
    mediaAudio().complete(4000);
    EXPECT_TRUE(b->isCurrent());
    EXPECT_EQ(b->toolTip(), u"Play recording");
    QTest::mouseClick(b, Qt::LeftButton);
    // The seek shows that the recording starts over; the playing flag alone would look the same
    // after a mere resume.
    EXPECT_EQ(mediaAudio().seeks.last(), 0);
    EXPECT_TRUE(b->isPlaying());
}

TEST_F(MediaViewsTest, APlayButtonWithoutSoundOutputSaysSo)
{
    storedMedia("a-1", "first", "a.m4a");
    auto* a = add(new MediaPlayButton(*appServices, "a-1", 20));
    ASSERT_TRUE(waitUntil([&] { return a->isEnabled(); }));
    // Switched off after the button became enabled, so the missing output comes to light at the
    // click and the user is told then.
    mediaAudio().outputs = false;
    QTest::mouseClick(a, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return Toast::current(a) != nullptr; }));
    EXPECT_EQ(Toast::current(a)->text(), u"No sound output was found. Connect speakers or headphones.");
    // The refused recording must not become current, because the playing bar is shown for as long
    // as there is a current item.
    EXPECT_EQ(player().currentId(), std::nullopt);
}

// What cannot be played is drawn in the colour of the application's disabled texts.
TEST_F(MediaViewsTest, APlayButtonThatCannotPlayLooksDisabled)
{
    storeMediaWithoutUrl("pending");
    storedMedia("a-1", "first", "a.m4a");
    auto* none = add(new MediaPlayButton(*appServices, "pending", 20));
    auto* a = add(new MediaPlayButton(*appServices, "a-1", 20));
    ASSERT_TRUE(waitUntil([&] { return a->isEnabled(); }));
    ASSERT_FALSE(none->isEnabled());
    // Counts the pixels that match the colour exactly. Edges blended by smoothing do not match, so
    // the checks ask for more than 0 or for none, not for a certain number.
    const auto pixelsOf = [](QWidget* button, const QColor& colour) {
        const QImage shown = button->grab().toImage();
        int count = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                count += shown.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        return count;
    };
    const AppPalette& colors = AppColors::current();
    // Both colours are checked on both buttons, so a button painted with a mix of the two would
    // fail as well.
    EXPECT_GT(pixelsOf(none, colors.neutral400), 0);
    EXPECT_EQ(pixelsOf(none, colors.neutral500), 0);
    EXPECT_GT(pixelsOf(a, colors.neutral500), 0);
    EXPECT_EQ(pixelsOf(a, colors.neutral400), 0);
}

TEST_F(MediaViewsTest, ReadAloudButtonsShareTheReadingState)
{
    // Counts how often the text is asked for: once when a reading starts, and not again when it is
    // stopped.
    int asked = 0;
    auto* icon = add(new ReadAloudButton(*appServices, [&] {
        ++asked;
        return QStringList{QStringLiteral("Buy milk"), QStringLiteral("Call Sam")};
    }));
    // The last argument selects the form whose inner button is a BarButton, and the casts in this
    // test depend on it.
    auto* bar = add(new ReadAloudButton(
        *appServices, [] { return QStringList{QStringLiteral("Other")}; }, true));
    EXPECT_EQ(icon->button()->toolTip(), u"Read aloud");
    EXPECT_FALSE(static_cast<BarButton*>(bar->button())->isActive());

    QTest::mouseClick(icon->button(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ttsPlayer().playing());
    // One click changes the tips of both buttons, because they show the shared reading state and
    // not a state of their own.
    EXPECT_EQ(icon->button()->toolTip(), u"Stop");
    EXPECT_EQ(bar->button()->toolTip(), u"Stop");
    EXPECT_TRUE(static_cast<BarButton*>(bar->button())->isActive());

    // Stopping from the other button ends the one reading.
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    EXPECT_FALSE(ttsPlayer().playing());
    EXPECT_EQ(icon->button()->toolTip(), u"Read aloud");
    EXPECT_EQ(asked, 1);

    // Without a speech engine the device reading says so.
    appServices->settings.setSpeechEngine(domain::SpeechEngine::device);
    // This pointer is null until the container has made its synthesizer, so the line relies on the
    // earlier use of the TTS player having caused that.
    speech->available = false;
    QTest::mouseClick(icon->button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return Toast::current(icon) != nullptr; }));
    EXPECT_EQ(Toast::current(icon)->text(), u"No speech engine is available on this device");
    EXPECT_FALSE(ttsPlayer().playing());
}

TEST_F(MediaViewsTest, AnImageIsDownloadedOnceForAllItsViews)
{
    storeMediaWithoutUrl("no-url");
    const QString url = urlOf(storedMedia("img-1", pngOf(Qt::red), "photo.png", "image"));
    auto* empty = add(new MediaImage(*appServices, "no-url", 120));
    auto* first = add(new MediaImage(*appServices, "img-1", 120));
    auto* second = add(new MediaImage(*appServices, "img-1", 80));
    ASSERT_TRUE(waitUntil([&] { return first->state() == MediaImage::State::shown; }));
    // Both views must be done before the requests are counted, or a second download still on its
    // way would be missed.
    ASSERT_TRUE(waitUntil([&] { return second->state() == MediaImage::State::shown; }));
    EXPECT_EQ(empty->state(), MediaImage::State::none);
    // With nothing to show, the view gives up its height altogether, while a shown one takes the
    // height it was given, here 120.
    EXPECT_EQ(empty->height(), 0);
    EXPECT_EQ(first->height(), 120);
    EXPECT_EQ(requestsFor(url), 1);
    // The copy is the user's alone, in a folder of the user's alone, never in the shared temporary folder.
    const QFileInfo copy(QDir(appServices->mediaFolder()).filePath(QStringLiteral("img_img-1.png")));
    ASSERT_TRUE(copy.isFile());
    EXPECT_FALSE(QFile::exists(QDir(temp.path()).filePath(QStringLiteral("img_img-1.png"))));
    // Qt's permissions also hold flags for the current user, so the two masks keep just the bits
    // of owner, group and others. What remains must be 0600 for the file and 0700 for the folder.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(copy.permissions() & (ownerOnly | others), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFileInfo(appServices->mediaFolder()).permissions() & (ownerOnly | others), ownerOnly);

    // A tap opens it full screen, and the close button closes it.
    QTest::mouseClick(first, Qt::LeftButton);
    // Closing may delete the viewer. A QPointer turns null in that case, so the last check accepts
    // a viewer that is gone as well as one that is hidden.
    QPointer<ImageViewer> viewer = window.findChild<ImageViewer*>();
    ASSERT_FALSE(viewer.isNull());
    EXPECT_EQ(viewer->closeButton()->toolTip(), u"Close");
    QTest::mouseClick(viewer->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(!viewer || !viewer->isVisible());
}

TEST_F(MediaViewsTest, AFailedImageSaysSoAndRetriesWhenShownAgain)
{
    // Created before the image view, so the line logged by the failure falls within its lifetime.
    test::DebugLog log;
    const QString url = urlOf(storedMedia("img-2", pngOf(Qt::blue), "photo.png", "image"));
    // The error is used up by the first download, so the retry below meets a working server.
    server.respondWith(500, {{"detail", "Broken"}}, {.pathPrefix = "/files/", .times = 1});
    auto* image = add(new MediaImage(*appServices, "img-2", 100));
    ASSERT_TRUE(waitUntil([&] { return image->state() == MediaImage::State::failed; }));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("image download failed: ")).size(), 1);
    auto* label = image->findChild<QLabel*>();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), u"Image unavailable");

    // Being shown again starts the second attempt, and for that the view has to be hidden first.
    image->hide();
    image->show();
    ASSERT_TRUE(waitUntil([&] { return image->state() == MediaImage::State::shown; }));
    // One request failed and one brought the picture, so the failure was not kept as a lasting
    // answer for this image.
    EXPECT_EQ(requestsFor(url), 2);
}

TEST_F(MediaViewsTest, AStoredCopyIsUsedAsItIs)
{
    const QString url = urlOf(storedMedia("img-3", pngOf(Qt::green), "photo.png", "image"));
    // Nothing has been downloaded yet in this test, so the folder is made here before a file is
    // put into it.
    QDir().mkpath(appServices->mediaFolder());
    // The look-up finds the file by its name, which must follow the cache's pattern: the id img-3
    // and the extension of photo.png give img_img-3.png.
    QFile copy(QDir(appServices->mediaFolder()).filePath(QStringLiteral("img_img-3.png")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    // The disk holds yellow and the server green, so the colour on the screen tells which of the
    // two was used.
    copy.write(pngOf(Qt::yellow));
    copy.close();
    auto* image = add(new MediaImage(*appServices, "img-3", 60));
    ASSERT_TRUE(waitUntil([&] { return image->state() == MediaImage::State::shown; }));
    EXPECT_EQ(requestsFor(url), 0);
    // Sampled half way across and 30 of 60 pixels down, well away from the edges of the view.
    EXPECT_EQ(image->grab().toImage().pixelColor(image->width() / 2, 30), QColor(Qt::yellow));
}

TEST(PlayTimes, MinutesAndPaddedSeconds)
{
    // 65,400 ms show as 1:05, with the seconds padded to two digits. 4,500,000 ms are 75 minutes
    // and stay 75:00, as there is no part for hours. An unknown length puts en dashes where the
    // digits would be.
    const std::pair<std::optional<qint64>, const char*> cases[] = {{0, "0:00"},
                                                                   {9'000, "0:09"},
                                                                   {65'400, "1:05"},
                                                                   {4'500'000, "75:00"},
                                                                   {std::nullopt, "\u2013:\u2013\u2013"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(formatPlayTime(ms), QString::fromUtf8(text));
}

class NowPlayingTest : public test::MediaWindowTest {
protected:
    NowPlayingTest()
    {
        content = new QWidget;
        // Calling player() here makes the media player before a test needs its sound output, so
        // mediaAudio() finds the right fake in front.
        scope = new NowPlayingScope(player(), appServices->localizationProvider.read(), content, &window);
        new QVBoxLayout(&window);
        // Without margins the scope is as wide as the window, so the widths set in the tests reach
        // it unchanged.
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.layout()->addWidget(scope);
        window.show();
        url = QString::fromStdString(storedMedia("a-1", "first", "a.m4a")["url"].get<std::string>());
    }
    // geometry() is relative to the parent, so the comparison needs both widgets to have the same
    // one. bottom() is the last row inside the bar, so a bar that touches the content still counts
    // as above it.
    bool barAbove() const { return scope->bar()->geometry().bottom() <= content->geometry().top(); }

    QWidget* content = nullptr;
    NowPlayingScope* scope = nullptr;
    QString url;
};

TEST_F(NowPlayingTest, TheBarShowsWhileAnItemIsCurrentAboveNarrowWindowsAndBelowWideOnes)
{
    EXPECT_FALSE(scope->bar()->isVisible());
    await(player().toggle("a-1", url));
    ASSERT_TRUE(waitUntil([&] { return scope->bar()->isVisible(); }));
    EXPECT_EQ(scope->bar()->height(), NowPlayingBar::barHeight);

    // 759 and 760 lie on either side of the change: up to 759 the bar is above the content, from
    // 760 on below it. 1200 shows that it stays there.
    for (const auto& [width, above] : {std::pair{759, true}, std::pair{760, false}, std::pair{1200, false}}) {
        window.resize(width, 500);
        // A resize can leave layout work in the event queue, and the geometry would be out of date
        // before it has run.
        test::drainEvents();
        EXPECT_EQ(scope->bar()->atTop(), above) << width;
        EXPECT_EQ(barAbove(), above) << width;
    }

    QTest::mouseClick(scope->bar()->stopButton(), Qt::LeftButton);
    // Checked without waiting: stopping hides the bar within the click itself.
    EXPECT_FALSE(scope->bar()->isVisible());
    EXPECT_EQ(player().currentId(), std::nullopt);
}

TEST_F(NowPlayingTest, TheTitleTipShowsTheTitleAsItIs)
{
    // Qt shows a tip as formatted text if it looks like markup, so a title needs care to appear
    // there character for character.
    await(player().toggle("a-1", url, test::hostileName));
    ASSERT_TRUE(waitUntil([&] { return scope->bar()->isVisible(); }));
    // The title is shown whole in its tip.
    EXPECT_EQ(test::shownToolTip(scope->bar()->titleText()), test::hostileName);
}

TEST_F(NowPlayingTest, TheBarFollowsThePlayersStateAndLength)
{
    NowPlayingBar* bar = scope->bar();
    // Loads are held open before the toggle, so the bar can be examined while the item is still
    // loading.
    mediaAudio().manualLoads = true;
    QFuture<void> loading = player().toggle("a-1", url);
    ASSERT_TRUE(waitUntil([&] { return mediaAudio().isLoading(); }));
    EXPECT_TRUE(bar->showsSpinner());
    // No title was passed, so the bar falls back to a general text.
    EXPECT_EQ(bar->titleText(), u"Play recording");
    EXPECT_EQ(bar->durationText(), QStringLiteral("\u2013:\u2013\u2013"));
    // Without a length the slider has no range to move in, so it stays disabled until one is
    // known.
    EXPECT_FALSE(bar->slider()->isEnabled());

    mediaAudio().finishLoad(125'000);
    await(loading);
    EXPECT_FALSE(bar->showsSpinner());
    EXPECT_EQ(bar->playButton()->toolTip(), u"Pause");
    EXPECT_EQ(bar->durationText(), u"2:05");
    EXPECT_TRUE(bar->slider()->isEnabled());
    // The slider counts in milliseconds: a length of 125,000 is its maximum as it stands, while
    // the label shows 2:05.
    EXPECT_EQ(bar->slider()->maximum(), 125'000);
    mediaAudio().setPosition(65'000);
    EXPECT_EQ(bar->positionText(), u"1:05");
    EXPECT_EQ(bar->slider()->value(), 65'000);

    // Both buttons move by ten seconds: 65,000 goes back to 55,000 and forward to 65,000 again,
    // well inside the length of 125,000.
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    EXPECT_EQ(mediaAudio().position(), 55'000);
    QTest::mouseClick(bar->forwardButton(), Qt::LeftButton);
    EXPECT_EQ(mediaAudio().position(), 65'000);
    // Playing began when the load finished, so this click pauses. The fake shows that the order
    // arrived, and the tip that the bar took in the new state.
    QTest::mouseClick(bar->playButton(), Qt::LeftButton);
    EXPECT_FALSE(mediaAudio().state().playing);
    EXPECT_EQ(bar->playButton()->toolTip(), u"Play recording");
}

} // namespace
} // namespace tavrik::ui
