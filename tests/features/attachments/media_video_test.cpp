/*
 * Tests the video view from the stored media item to a playing file, along with the size check
 * made before an upload. A view looks its item up locally, downloads the file into the media
 * folder and opens it with a player made by a factory; here the factory gives a fake, so the
 * download is real and the playback is not. Tests wait for the view to reach ready or failed, then
 * compare the player's state, the text shown and the number of requests the server counted.
 */
#include "attach_fixture.h"

#include "debug_log.h"

#include "features/attachments/media_video.h"
#include "features/attachments/prepare_video.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QTest>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

// Plays nothing: opening succeeds or fails as the test says, and playing only flips a flag.
class FakeVideoPlayer final : public VideoPlayer {
public:
    FakeVideoPlayer(QWidget* parent, bool opens)
        : m_surface(new QWidget(parent))
        , m_opens(opens)
    {
    }
    QWidget* surface() override { return m_surface; }
    QFuture<void> open(const QString& path) override
    {
        // The path is noted before the outcome is chosen, so it is known for a failed opening too.
        // Both futures are already finished when returned.
        opened = path;
        if (!m_opens)
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("no decoder")));
        return QtFuture::makeReadyFuture();
    }
    void play() override { setPlaying(true); }
    void pause() override { setPlaying(false); }
    void seek(qint64 positionMs) override
    {
        m_position = positionMs;
        // Position and playing state are read by asking the player again after this signal;
        // without it a listener would not learn of the change.
        emit changed();
    }
    bool isPlaying() const override { return m_playing; }
    qint64 position() const override { return m_position; }
    // Ten seconds in milliseconds, the same number the progress bar is expected to have as its
    // maximum.
    qint64 duration() const override { return 10'000; }
    QSize videoSize() const override { return {}; }

    QString opened;

private:
    void setPlaying(bool playing)
    {
        m_playing = playing;
        emit changed();
    }

    QWidget* m_surface;
    bool m_opens;
    bool m_playing = false;
    qint64 m_position = 0;
};

class MediaVideoTest : public test::AttachWindowTest {
protected:
    // Uploads the bytes as a video of the server and stores the media item locally.
    QString storedVideo(const QString& id, const QByteArray& bytes)
    {
        // The row the server answers with is stored as it came, because the view finds the address
        // through the local item and not by asking the server for the id.
        const Json row =
            await(api().uploadMedia(file(id + QStringLiteral(".mp4"), bytes), QStringLiteral("video"), id));
        await(repository().upsertMedia(row));
        return QString::fromStdString(row["url"].get<std::string>());
    }
    void storeMedia(const QString& id, const std::optional<QString>& url)
    {
        // Writes the local item alone, so the address can be missing or point to a file the server
        // does not have. Without an address the key is left out altogether.
        Json row = {{"id", id.toStdString()},
                    {"kind", "video"},
                    {"created_at", "2026-01-01T00:00:00Z"},
                    {"updated_at", "2026-01-01T00:00:00Z"}};
        if (url)
            row["url"] = url->toStdString();
        await(repository().upsertMedia(row));
    }
    MediaVideo* video(const QString& id, bool opens = true)
    {
        return add(new MediaVideo(
            *appServices, id, 200,
            [this, opens](QWidget* parent) {
                auto made = std::make_unique<FakeVideoPlayer>(parent, opens);
                // The pointer is taken before ownership leaves with the return value. The list
                // borrows the players in the order they were made and must not be used once they
                // are gone.
                players.push_back(made.get());
                return made;
            },
            nullptr));
    }
    // The server counts by path, so the origin is cut from the full address first.
    int requestsFor(const QString& url) const { return server.requestCount(QUrl(url).path().toStdString()); }
    QString shownText(MediaVideo* view)
    {
        const QLabel* label = view->findChild<QLabel*>();
        return label && label->isVisible() ? label->text() : QString();
    }

    std::vector<FakeVideoPlayer*> players;
};

TEST_F(MediaVideoTest, TwoViewsOfOneAddressShareOneDownload)
{
    const QString url = storedVideo(QStringLiteral("v-1"), "moving pictures");
    // Both views are made before anything is waited for, so the second asks while no finished copy
    // exists yet and has to join the first one's download.
    MediaVideo* first = video(QStringLiteral("v-1"));
    MediaVideo* second = video(QStringLiteral("v-1"));
    ASSERT_TRUE(waitUntil([&] {
        return first->state() == MediaVideo::State::ready && second->state() == MediaVideo::State::ready;
    }));
    EXPECT_EQ(first->height(), 200);
    EXPECT_EQ(requestsFor(url), 1);
    ASSERT_EQ(players.size(), 2u);
    // The copy is named after the media id, not the address: v-1 becomes vid_v-1.mp4.
    EXPECT_EQ(players[0]->opened, QDir(appServices->mediaFolder()).filePath(QStringLiteral("vid_v-1.mp4")));
    EXPECT_EQ(players[1]->opened, players[0]->opened);

    // A third view finds the copy and downloads nothing.
    MediaVideo* third = video(QStringLiteral("v-1"));
    ASSERT_TRUE(waitUntil([&] { return third->state() == MediaVideo::State::ready; }));
    EXPECT_EQ(requestsFor(url), 1);
}

TEST_F(MediaVideoTest, AClickPlaysAndPausesAndTheBarSeeks)
{
    storedVideo(QStringLiteral("v-2"), "frames");
    MediaVideo* view = video(QStringLiteral("v-2"));
    ASSERT_TRUE(waitUntil([&] { return view->state() == MediaVideo::State::ready; }));
    FakeVideoPlayer* player = players.front();
    QTest::mouseClick(view->tapArea(), Qt::LeftButton);
    EXPECT_TRUE(player->isPlaying());
    QTest::mouseClick(view->tapArea(), Qt::LeftButton);
    EXPECT_FALSE(player->isPlaying());

    EXPECT_EQ(view->progressBar()->maximum(), 10'000);
    // Pressing, moving and releasing the slider sends the signals of a drag by hand. The bar
    // counts in milliseconds, so 4000 of 10,000 is the fourth second.
    view->progressBar()->setSliderDown(true);
    view->progressBar()->setSliderPosition(4000);
    view->progressBar()->setSliderDown(false);
    EXPECT_EQ(player->position(), 4000);
}

TEST_F(MediaVideoTest, WithoutAnAddressTheViewTakesNoSpace)
{
    storeMedia(QStringLiteral("v-3"), std::nullopt);
    MediaVideo* view = video(QStringLiteral("v-3"));
    // The expected state is the one the view starts from, with no change to wait for; running the
    // pending events gives a wrong change the chance to happen.
    test::drainEvents();
    EXPECT_EQ(view->state(), MediaVideo::State::none);
    EXPECT_EQ(view->height(), 0);
    EXPECT_TRUE(players.empty());
}

TEST_F(MediaVideoTest, AFailedDownloadShowsUnavailableAndTheNextViewTriesAgain)
{
    test::DebugLog log;
    const QString url = QString::fromStdString(server.origin()) + QStringLiteral("/files/gone/gone.mp4");
    storeMedia(QStringLiteral("v-4"), url);
    MediaVideo* first = video(QStringLiteral("v-4"));
    ASSERT_TRUE(waitUntil([&] { return first->state() == MediaVideo::State::failed; }));
    EXPECT_EQ(shownText(first), u"Video unavailable");
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("video download failed: ")).size(), 1);
    // A failed download must leave no file under the final name, or the next view would take it
    // for a finished copy.
    EXPECT_FALSE(QFileInfo::exists(QDir(appServices->mediaFolder()).filePath(QStringLiteral("vid_v-4.mp4"))));

    // The failure is not remembered: one request by each view makes two.
    MediaVideo* second = video(QStringLiteral("v-4"));
    ASSERT_TRUE(waitUntil([&] { return second->state() == MediaVideo::State::failed; }));
    EXPECT_EQ(requestsFor(url), 2);
}

TEST_F(MediaVideoTest, AVideoThePlayerCannotOpenIsUnavailable)
{
    test::DebugLog log;
    storedVideo(QStringLiteral("v-5"), "not a video");
    // The download succeeds here and the opening fails, so the text of the player's exception is
    // what ends up in the log line.
    MediaVideo* view = video(QStringLiteral("v-5"), false);
    ASSERT_TRUE(waitUntil([&] { return view->state() == MediaVideo::State::failed; }));
    EXPECT_EQ(shownText(view), u"Video unavailable");
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("video init failed: no decoder")).size(), 1);
}

TEST_F(MediaVideoTest, AnUnsafeMediaIdNeverBecomesAFileName)
{
    // Put into the usual pattern this id would give vid_../escape.mp4, a path and not a plain
    // name. The count of zero shows that the view gives up before it asks the server.
    storeMedia(QStringLiteral("../escape"), QString::fromStdString(server.origin()) + "/files/a/b.mp4");
    MediaVideo* view = video(QStringLiteral("../escape"));
    ASSERT_TRUE(waitUntil([&] { return view->state() == MediaVideo::State::failed; }));
    EXPECT_EQ(server.requestCount("/files/a/b.mp4"), 0);
}

TEST_F(MediaVideoTest, VideosUpToSixtyMebibytesPassTheUploadGate)
{
    struct Case {
        qint64 size;
        std::optional<QString> refusal;
    };
    // 60 * 1024 * 1024 is 62,914,560 and still passes. One byte more is refused, yet its size is
    // shown in whole mebibytes and so also reads 60; 73,400,320 is exactly 70 of them.
    const Case cases[] = {
        {62'914'560, std::nullopt},
        {62'914'561, QStringLiteral("Video is 60 MB; the limit is 60 MB.")},
        {73'400'320, QStringLiteral("Video is 70 MB; the limit is 60 MB.")},
    };
    for (const Case& c : cases) {
        // The name is reused, which works because opening for writing empties the file before it
        // gets its new size.
        const QString path = file(QStringLiteral("clip.mp4"), {}, c.size);
        QFuture<QString> prepared = prepareVideoForUpload(path);
        if (!c.refusal) {
            EXPECT_EQ(prepared.result(), path);
            continue;
        }
        try {
            // result() rethrows what the future holds, so reaching the next line means that the
            // size was accepted.
            prepared.result();
            ADD_FAILURE() << c.size << " passed";
        } catch (const VideoTooLargeException& refused) {
            EXPECT_EQ(refused.size(), c.size);
            EXPECT_EQ(QString::fromUtf8(refused.what()), *c.refusal);
        }
    }
    EXPECT_ANY_THROW(prepareVideoForUpload(store.filePath(QStringLiteral("missing.mp4"))).result());
}

} // namespace
} // namespace tavrik::ui
