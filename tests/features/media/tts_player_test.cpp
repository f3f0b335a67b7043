/*
 * Drives a read-aloud player against a fake audio player, a fake speech engine and a server that
 * counts speech requests. A reading starts with play(), which returns a future; a test waits until
 * a chunk has reached one of the fakes, ends it by hand with finish() or endUtterance(), and then
 * awaits the future. That lets a test choose the exact moment at which a reading advances, is
 * stopped, is replaced or fails. The last test uses DeviceTts directly, without the player.
 */
#include "media_fixture.h"

#include "debug_log.h"

#include "features/media/tts_player.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

// The window's read-aloud player with the server's voices unless the test picks the device engine.
class TtsPlayerTest : public test::MediaWindowTest {
protected:
    TtsPlayerTest()
    {
        // The player is fetched before audioPlayers.back() is read; keep this order, since the
        // tests rely on that last entry being the one this player plays through.
        tts = &ttsPlayer();
        audio = audioPlayers.back();
    }
    int speechRequests() const { return server.requestCount("/tts/"); }
    // Plays the current chunk to its end once it has been loaded.
    void finishChunk(int loaded)
    {
        // The argument is the number of files played since the test began, so successive calls
        // pass 1, 2 and so on. Checking the count as well as the playing flag keeps finish() from
        // hitting the previous chunk.
        ASSERT_TRUE(waitUntil([&] { return audio->played.size() == loaded && audio->state().playing; }));
        audio->finish();
    }

    TtsPlayer* tts = nullptr;
    test::FakeAudioPlayer* audio = nullptr;
};

TEST_F(TtsPlayerTest, ReadsTheChunksInOrderAndSkipsOneThatCannotBeFetched)
{
    test::DebugLog log;
    // The spy is attached before play() so that the first index is recorded too.
    QSignalSpy indexes(tts, &TtsPlayer::indexChanged);
    // Longer than the server takes, so its speech is refused.
    QFuture<void> reading =
        tts->play({QStringLiteral("  One "), QString(5001, u'x'), QStringLiteral("Three")});
    EXPECT_TRUE(tts->playing());
    finishChunk(1);
    finishChunk(2);
    await(reading);

    EXPECT_FALSE(tts->playing());
    EXPECT_EQ(tts->index(), -1);
    QList<int> seen;
    for (const QList<QVariant>& emitted : indexes)
        seen << emitted.at(0).toInt();
    // Chunk 1 never becomes the current index because its speech was refused; the reading goes
    // from 0 straight to 2, and -1 marks the end.
    EXPECT_EQ(seen, (QList<int>{0, 2, -1}));
    ASSERT_EQ(audio->played.size(), 2);
    // The expected name is built from "One", although the text was passed with blanks around it.
    EXPECT_EQ(QFileInfo(audio->played[0]).fileName(), TtsPlayer::speechFileName(std::nullopt, "One", 0));
    EXPECT_TRUE(QFileInfo(audio->played[1]).fileName().startsWith(u"tts_default_"));
    // Together the two counts show that the refused chunk logs exactly one line and the chunks
    // that were played log none.
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("tts chunk ")).size(), 1);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("tts chunk 1 failed: ")).size(), 1);
    // With no voice chosen the request names none.
    EXPECT_FALSE(Json::parse(server.lastRequest("/tts/")->body).contains("voice"));
}

TEST_F(TtsPlayerTest, TheChosenVoiceGoesWithEveryRequest)
{
    appServices->settings.setElevenVoice(
        domain::TtsVoice{.id = QStringLiteral("omar"), .name = QStringLiteral("Omar")});
    QFuture<void> reading = tts->play({QStringLiteral("Hello")});
    finishChunk(1);
    await(reading);
    EXPECT_EQ(Json::parse(server.lastRequest("/tts/")->body)["voice"], "omar");
    EXPECT_TRUE(QFileInfo(audio->played[0]).fileName().startsWith(u"tts_omar_"));
    // The name is joined to the media folder, so a voice id with path characters must still give a
    // plain file name without a slash.
    EXPECT_TRUE(TtsPlayer::speechFileName(QStringLiteral("../x"), "Hi", 0).startsWith(u"tts_"));
    EXPECT_FALSE(TtsPlayer::speechFileName(QStringLiteral("../x"), "Hi", 0).contains(u'/'));
}

TEST_F(TtsPlayerTest, StopEndsTheReadingAtOnceAndAFetchArrivingLaterIsNotPlayed)
{
    QFuture<void> reading = tts->play({QStringLiteral("First"), QStringLiteral("Second")});
    ASSERT_TRUE(waitUntil([&] { return audio->played.size() == 1; }));
    tts->stop();
    EXPECT_FALSE(tts->playing());
    EXPECT_EQ(tts->index(), -1);
    await(reading);
    // The request for the second text is made even though only the first was played. Waiting for
    // it and then draining the events gives a late reply the chance to be played; without that,
    // the count of 1 would prove little.
    ASSERT_TRUE(waitUntil([&] { return speechRequests() == 2; }));
    test::drainEvents();
    EXPECT_EQ(audio->played.size(), 1);
}

TEST_F(TtsPlayerTest, ANewReadingReplacesOneWhoseFetchHasNotReturned)
{
    QFuture<void> first = tts->play({QStringLiteral("Old")});
    // This call follows with no wait in between, so the first reading has not played anything yet.
    QFuture<void> second = tts->play({QStringLiteral("New")});
    finishChunk(1);
    await(second);
    // The replaced reading's future must finish as well, without an exception, or its caller would
    // wait for ever.
    await(first);
    ASSERT_TRUE(waitUntil([&] { return speechRequests() == 2; }));
    test::drainEvents();
    EXPECT_EQ(
        audio->played,
        QStringList{
            QDir(appServices->mediaFolder()).filePath(TtsPlayer::speechFileName(std::nullopt, "New", 0))});
    EXPECT_FALSE(tts->playing());
}

TEST_F(TtsPlayerTest, BlankTextsStopTheReadingAndStartNothing)
{
    QFuture<void> reading = tts->play({QStringLiteral("Long text")});
    ASSERT_TRUE(waitUntil([&] { return audio->played.size() == 1; }));
    // A list with nothing but blanks still ends the running reading: both futures finish and no
    // second file is played.
    await(tts->play({QStringLiteral("  "), QString()}));
    await(reading);
    EXPECT_FALSE(tts->playing());
    EXPECT_EQ(audio->played.size(), 1);
}

TEST_F(TtsPlayerTest, WithoutSoundOutputTheReadingFailsAtOnce)
{
    audio->outputs = false;
    EXPECT_THROW(await(tts->play({QStringLiteral("Hello")})), NoAudioOutput);
    EXPECT_FALSE(tts->playing());
    // The failure comes before any speech is requested from the server.
    EXPECT_EQ(speechRequests(), 0);
}

TEST_F(TtsPlayerTest, TheDeviceEngineSpeaksEachTextWithTheChosenVoice)
{
    appServices->settings.setSpeechEngine(domain::SpeechEngine::device);
    appServices->settings.setDeviceVoice(
        domain::TtsVoice{.id = QStringLiteral("Zira|en-US"), .name = "Zira"});
    QFuture<void> reading = tts->play({QStringLiteral("One"), QStringLiteral("Two")});
    ASSERT_TRUE(waitUntil([&] { return speech->spoken.size() == 1; }));
    EXPECT_EQ(tts->index(), 0);
    ASSERT_EQ(speech->voicesSet.size(), 1);
    // The stored id "Zira|en-US" is split at the bar into the name and locale that the engine is
    // given, and this happens once before the first text.
    EXPECT_EQ(speech->voicesSet[0], (QVariantMap{{"name", "Zira"}, {"locale", "en-US"}}));
    speech->endUtterance();
    ASSERT_TRUE(waitUntil([&] { return speech->spoken.size() == 2; }));
    EXPECT_EQ(tts->index(), 1);
    speech->endUtterance();
    await(reading);
    EXPECT_FALSE(tts->playing());
    EXPECT_EQ(speechRequests(), 0);

    // A failed utterance ends the reading and reaches the caller; no engine at all is said so.
    reading = tts->play({QStringLiteral("Three")});
    ASSERT_TRUE(waitUntil([&] { return speech->spoken.size() == 3; }));
    speech->fail(QStringLiteral("engine crashed"));
    EXPECT_ANY_THROW(await(reading));
    EXPECT_FALSE(tts->playing());
    // The engine is lost between two readings, so its availability has to be noticed by the next
    // play() and not only at start-up.
    speech->available = false;
    EXPECT_THROW(await(tts->play({QStringLiteral("Four")})), NoSpeechEngine);
}

TEST(DeviceTtsVoices, VoicesAreNamedSortedByLocaleAndSetByTheirId)
{
    auto engine = std::make_unique<test::FakeSpeechSynthesizer>();
    // The reference is taken before the pointer is moved; the move hands over ownership but leaves
    // the object where it is.
    test::FakeSpeechSynthesizer& fake = *engine;
    fake.installedVoices = {QVariantMap{{"name", "David"}, {"locale", "en-US"}},
                            QVariantMap{{"name", ""}, {"locale", "fr-FR"}}, QVariantMap{{"locale", "de-DE"}},
                            QVariantMap{{"name", "Hazel"}, {"locale", "en-GB"}},
                            QVariantMap{{"name", "Naayf"}, {"locale", "ar-SA"}}};
    DeviceTts device(std::move(engine));
    const auto voices = await(device.voices());
    // Of five installed voices, the one with an empty name and the one with no name are dropped.
    // The rest are ordered ar-SA, en-GB, en-US, which gives Naayf, Hazel, David.
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(voices[0].id, u"Naayf|ar-SA");
    EXPECT_EQ(voices[1].detail, u"en-GB");
    EXPECT_EQ(voices[2].name, u"David");

    struct Case {
        const char* id;
        std::optional<QVariantMap> set;
    };
    // Only the first bar separates, so "Odd|en|US" has the locale "en|US"; an id without a bar
    // must set no voice at all.
    const Case cases[] = {
        {"Zira|en-US", QVariantMap{{"name", "Zira"}, {"locale", "en-US"}}},
        {"Odd|en|US", QVariantMap{{"name", "Odd"}, {"locale", "en|US"}}},
        {"NoBar", std::nullopt},
    };
    for (const Case& c : cases) {
        fake.voicesSet.clear();
        await(device.setVoice(domain::TtsVoice{.id = QString::fromLatin1(c.id)}));
        EXPECT_EQ(fake.voicesSet.isEmpty() ? std::nullopt : std::optional(fake.voicesSet[0]), c.set) << c.id;
    }
    fake.voicesSet.clear();
    await(device.setVoice(std::nullopt));
    EXPECT_TRUE(fake.voicesSet.isEmpty());

    // Stopping ends an utterance that the engine never reports as ended.
    QFuture<void> spoken = device.speak(QStringLiteral("Hello"));
    EXPECT_FALSE(spoken.isFinished());
    await(device.stop());
    EXPECT_TRUE(spoken.isFinished());
}

} // namespace
} // namespace tavrik::ui
