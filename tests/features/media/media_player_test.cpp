/*
 * Drives a MediaPlayer through the fake sound output and the local server. Toggling an item
 * downloads its recording if no copy is there, then loads and plays it; toggling the current item
 * pauses or resumes it. The length can come from the load, the probe, a later report or the end
 * position, and the tests decide when these arrive. Skipping and failures are checked against the
 * fake's position, the current item and the server's request counts.
 */
#include "media_fixture.h"

#include "data/media/media_cache.h"
#include "features/media/media_player.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

using std::chrono::microseconds;
using test::await;
using test::waitUntil;

// A media player of its own over the window's server client, with a probe the test answers.
class MediaPlayerTest : public test::MediaWindowTest {
protected:
    MediaPlayerTest()
    {
        auto made = std::make_unique<test::FakeAudioPlayer>();
        // Taken before the ownership moves into the options below; valid as long as mediaPlayer
        // lives. This fake is not in audioPlayers, which holds those made by the container.
        audio = made.get();
        mediaPlayer = std::make_unique<MediaPlayer>(MediaPlayer::Options{
            .api = &appServices->apiClientProvider.read(),
            .audio = std::move(made),
            .cacheFolder = temp.path(),
            .probe = [this](const QString& path) {
                // The call gets a promise of its own that stays open, so a test can answer an old
                // probe after a newer one has started.
                probed << path;
                probes.push_back(std::make_shared<QPromise<std::optional<microseconds>>>());
                probes.back()->start();
                return probes.back()->future();
            }});
        urlA =
            QString::fromStdString(storedMedia("a-1", "first recording", "a.m4a")["url"].get<std::string>());
        urlB =
            QString::fromStdString(storedMedia("b-2", "second recording", "b.ogg")["url"].get<std::string>());
    }
    void toggle(const QString& id, const QString& url, std::optional<QString> title = {})
    {
        await(mediaPlayer->toggle(id, url, title));
    }
    void answerProbe(std::optional<microseconds> length)
    {
        // Answers the latest probe. Draining events then lets the player take in the answer before
        // the test looks at the length.
        probes.back()->addResult(length);
        probes.back()->finish();
        test::drainEvents();
    }

    test::FakeAudioPlayer* audio = nullptr;
    // Members of this class go before the base class is torn down, so the player is gone before
    // the container whose API client it points to.
    std::unique_ptr<MediaPlayer> mediaPlayer;
    QStringList probed;
    std::vector<std::shared_ptr<QPromise<std::optional<microseconds>>>> probes;
    QString urlA;
    QString urlB;
};

TEST_F(MediaPlayerTest, TheCurrentItemPausesResumesAndRestartsAfterItsEnd)
{
    audio->reportedMs = 30000;
    toggle("a-1", urlA, QStringLiteral("Standup"));
    EXPECT_EQ(mediaPlayer->currentId(), QStringLiteral("a-1"));
    EXPECT_EQ(mediaPlayer->title(), u"Standup");
    EXPECT_EQ(mediaPlayer->duration(), 30000);
    EXPECT_TRUE(audio->state().playing);
    // The copy is named from the id and the extension of the uploaded file: a-1 and a.m4a give
    // media_a-1.m4a.
    EXPECT_EQ(audio->played, QStringList{QDir(temp.path()).filePath(QStringLiteral("media_a-1.m4a"))});

    toggle("a-1", urlA);
    EXPECT_FALSE(audio->state().playing);
    EXPECT_EQ(mediaPlayer->title(), u"Standup") << "an absent title keeps the shown one";
    // An empty title counts as an absent one, so "Standup" stays.
    toggle("a-1", urlA, QStringLiteral(""));
    EXPECT_TRUE(audio->state().playing);
    EXPECT_EQ(mediaPlayer->title(), u"Standup");

    audio->complete(30000);
    // Toggling an item that has ended plays it again from the start, which shows as one seek to 0,
    // and takes the new title on the way.
    toggle("a-1", urlA, QStringLiteral("Renamed"));
    EXPECT_EQ(audio->seeks, QList<qint64>{0});
    EXPECT_TRUE(audio->state().playing);
    EXPECT_EQ(mediaPlayer->title(), u"Renamed");
    // Four toggles of the item have cost one download.
    EXPECT_EQ(requestsFor(urlA), 1);
}

TEST_F(MediaPlayerTest, AnotherItemIsDownloadedOnceAndReplacesTheCurrentOne)
{
    toggle("a-1", urlA);
    toggle("b-2", urlB, QStringLiteral("Second"));
    EXPECT_EQ(mediaPlayer->currentId(), QStringLiteral("b-2"));
    EXPECT_EQ(audio->played.size(), 2);
    EXPECT_EQ(QFileInfo(audio->played.last()).fileName(), u"media_b-2.ogg");

    // After stop the bar's item is gone, and the next toggle plays the local copy without a download.
    mediaPlayer->stop();
    EXPECT_EQ(mediaPlayer->currentId(), std::nullopt);
    EXPECT_EQ(mediaPlayer->title(), u"");
    toggle("a-1", urlA);
    EXPECT_EQ(mediaPlayer->currentId(), QStringLiteral("a-1"));
    EXPECT_EQ(requestsFor(urlA), 1);
    EXPECT_EQ(requestsFor(urlB), 1);
}

TEST_F(MediaPlayerTest, FailuresPassToTheCaller)
{
    // With times set to 1 the error is used up by the first toggle, and later downloads get real
    // answers.
    server.respondWith(500, {{"detail", "Broken"}}, {.pathPrefix = "/files/", .times = 1});
    EXPECT_ANY_THROW(toggle("a-1", urlA));
    EXPECT_EQ(mediaPlayer->currentId(), std::nullopt) << "a failed download changes nothing";
    // Nothing may stay behind under the final name, or a later toggle would take it for a finished
    // copy.
    EXPECT_FALSE(QFileInfo::exists(QDir(temp.path()).filePath(QStringLiteral("media_a-1.m4a"))));

    // The id becomes part of a file name, so "../a", which would lead out of the cache folder, is
    // refused with an error of the cache itself.
    EXPECT_THROW(toggle("../a", urlA), media::MediaCacheError);

    // A failed load leaves the new item current, without a length.
    audio->manualLoads = true;
    // Not awaited at once: with manualLoads set, the load stays open until failLoad below.
    QFuture<void> loading = mediaPlayer->toggle("b-2", urlB);
    ASSERT_TRUE(waitUntil([&] { return audio->isLoading(); }));
    audio->failLoad(QStringLiteral("unplayable"));
    EXPECT_ANY_THROW(await(loading));
    EXPECT_EQ(mediaPlayer->currentId(), QStringLiteral("b-2"));
    EXPECT_EQ(mediaPlayer->duration(), std::nullopt);

    audio->outputs = false;
    const int before = requestsFor(urlA);
    EXPECT_THROW(toggle("a-1", urlA), NoAudioOutput);
    // The missing output is noticed before the download, so the server sees no further request.
    EXPECT_EQ(requestsFor(urlA), before);
}

TEST_F(MediaPlayerTest, LengthsComeFromTheLoadTheProbeReportsOrTheEnd)
{
    // 0 and longestMs + 1 count as no length, while longestMs itself is still accepted: the upper
    // bound is inclusive.
    EXPECT_EQ(MediaPlayer::sane(0), std::nullopt);
    EXPECT_EQ(MediaPlayer::sane(MediaPlayer::longestMs + 1), std::nullopt);
    EXPECT_EQ(MediaPlayer::sane(MediaPlayer::longestMs), MediaPlayer::longestMs);

    // Zero from the load: the probe tells, taken even past a day.
    toggle("a-1", urlA);
    ASSERT_EQ(probed.size(), 1);
    // 90,000,000,000 microseconds are 90,000,000 ms, or 25 hours. The limit of a day applies to
    // the value from the load, not to the probe's.
    answerProbe(microseconds(90'000'000'000));
    EXPECT_EQ(mediaPlayer->duration(), 90'000'000);

    // More than a day from the load: probed, but the answer comes after another item became current.
    audio->reportedMs = MediaPlayer::longestMs + 1;
    toggle("b-2", urlB);
    ASSERT_EQ(probed.size(), 2);
    audio->reportedMs = 0;
    toggle("a-1", urlA);
    // probes[1] belongs to b-2, which is no longer current, so its 5 seconds must not become the
    // length of a-1. It is answered by hand because answerProbe takes the last probe.
    probes[1]->addResult(microseconds(5'000'000));
    probes[1]->finish();
    test::drainEvents();
    EXPECT_EQ(mediaPlayer->duration(), std::nullopt);

    // A usable report replaces the probe's answer; nobody knowing, the end position becomes the length.
    audio->reportDuration(42000);
    EXPECT_EQ(mediaPlayer->duration(), 42000);
    mediaPlayer->stop();
    toggle("b-2", urlB);
    answerProbe(std::nullopt);
    audio->complete(7300);
    EXPECT_EQ(mediaPlayer->duration(), 7300);
}

TEST_F(MediaPlayerTest, SkippingStaysWithinTheKnownLength)
{
    audio->reportedMs = 60000;
    toggle("a-1", urlA);
    audio->setPosition(55000);
    // 55,000 + 10,000 would be 65,000, past the end, so the step stops at 60,000.
    mediaPlayer->skip(10);
    EXPECT_EQ(audio->position(), 60000);

    audio->setPosition(4000);
    // 4,000 - 10,000 would be negative, so the step stops at 0.
    mediaPlayer->skip(-10);
    EXPECT_EQ(audio->position(), 0);

    // Going back from the end plays from the new position.
    audio->complete(60000);
    // complete() has left the player not playing, so the step to 50,000 must also start it again.
    mediaPlayer->skip(-10);
    EXPECT_EQ(audio->position(), 50000);
    EXPECT_TRUE(audio->state().playing);

    // Without a known length nothing limits the step.
    mediaPlayer->stop();
    // A load of 0 and an empty answer from the probe leave the length unknown, so 3,000 + 10,000
    // is taken in full as 13,000.
    audio->reportedMs = 0;
    toggle("b-2", urlB);
    answerProbe(std::nullopt);
    audio->setPosition(3000);
    mediaPlayer->skip(10);
    EXPECT_EQ(audio->position(), 13000);
}

} // namespace
} // namespace tavrik::ui
