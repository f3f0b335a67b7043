/*
 * Checks the voice picker at two levels: first the parsing of a voice listing on its own, then the
 * sheet itself, driven by mouse clicks over a signed-in shell fixture. Tokens are loaded before a
 * test body starts, and the shared opener waits for the listing, so rows can be clicked straight
 * away. Previews go to a fake player whose address the fixture keeps, which lets a test see what
 * was played, end a sample or take the sound output away. Most expectations follow a click
 * directly, because the picker updates its state within the click; only synthesis and listings are
 * waited for.
 */
#include "../media/media_fakes.h"
#include "../shell/shell_fixture.h"

#include "features/settings/settings_rows.h"
#include "features/settings/voice_picker.h"
#include "features/shared/bottom_sheet.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

using FakeSamplePlayer = test::FakeAudioPlayer;

TEST(VoiceList, EntriesBecomeVoicesInTheServersOrder)
{
    // Aria has every field, Ben has a null description and an empty sample address, and Cy has no
    // description key at all and an address with a file scheme. All three must still become
    // voices.
    const Json answer = {
        {"voices",
         {{{"id", "a"}, {"name", "Aria"}, {"description", "Warm"}, {"preview_url", "https://x/a.mp3"}},
          {{"id", "b"}, {"name", "Ben"}, {"description", nullptr}, {"preview_url", ""}},
          {{"id", "c"}, {"name", "Cy"}, {"preview_url", "file:///etc/passwd"}}}}};
    const auto voices = VoicePickerController::voicesOf(answer);
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(voices[0].detail, u"Warm");
    EXPECT_EQ(voices[0].sampleUrl, std::optional<QString>(QStringLiteral("https://x/a.mp3")));
    EXPECT_EQ(voices[1].detail, u"");
    EXPECT_EQ(voices[1].sampleUrl, std::nullopt);
    // A sample that is not a web page is synthesised instead of being opened.
    EXPECT_EQ(voices[2].sampleUrl, std::nullopt);

    // Each of these must throw rather than pass as an empty listing: no voices key, voices that is
    // text, an entry without an id, an id that is a number, and an array at the top level.
    const Json broken[] = {Json::object(),
                           {{"voices", "none"}},
                           {{"voices", {{{"name", "No id"}}}}},
                           {{"voices", {{{"id", 3}, {"name", "Numeric"}}}}},
                           Json::array()};
    for (const Json& answerOfOtherShape : broken)
        EXPECT_THROW(VoicePickerController::voicesOf(answerOfOtherShape), api::ApiFormatError)
            << answerOfOtherShape.dump();
}

class VoicePickerTest : public ::testing::Test {
protected:
    VoicePickerTest()
    {
        // The sign-in goes into the store before loadTokens runs, so that the client has tokens to
        // load.
        fixture.storeSignIn();
        await(appServices().apiClientProvider.read().loadTokens());
        window.resize(700, 700);
        window.show();
    }
    Providers& appServices() { return *fixture.appServices; }
    VoicePickerController::Services services()
    {
        VoicePickerController::Services s;
        s.api = &appServices().apiClientProvider.read();
        s.settings = appServices().settingsRef();
        // Ownership of the player passes to whoever calls makePlayer; the fixture keeps just a
        // plain pointer. It is null until the first call and may be used only while the picker's
        // side keeps the player alive.
        s.makePlayer = [this] {
            auto made = std::make_unique<FakeSamplePlayer>();
            player = made.get();
            return made;
        };
        return s;
    }
    VoicePicker* openPicker()
    {
        VoicePicker* picker = showVoicePicker(&window, services(), domain::SpeechEngine::elevenlabs,
                                              appServices().localizationProvider.read());
        // EXPECT is used because gtest's ASSERT macros need a function that returns void. The
        // listing failure test does not go through this helper, since it waits for an error
        // instead of for voices.
        EXPECT_TRUE(waitUntil([&] { return picker->controller().voices().has_value(); }));
        return picker;
    }
    VoiceTile* row(VoicePicker* picker, const QString& id)
    {
        // Searches the picker's current rows on each call. Callers use the result unchecked, so
        // the id must be one of the listed voices.
        for (VoiceTile* tile : picker->rows()) {
            if (tile->voiceId == id)
                return tile;
        }
        return nullptr;
    }

    test::ShellFixture fixture;
    QWidget window;
    FakeSamplePlayer* player = nullptr;
};

TEST_F(VoicePickerTest, ChoosingAVoiceStoresItAndDefaultStoresNone)
{
    VoicePicker* picker = openPicker();
    const QList<VoiceTile*> rows = picker->rows();
    // The default row comes first and the three listed voices follow, so the voice at index 1 of
    // the listing is rows[2], which is Omar.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0]->tile->title(), u"Default");
    EXPECT_EQ(rows[0]->previewButton, nullptr);
    EXPECT_EQ(rows[1]->tile->title(), u"Aria");
    EXPECT_EQ(rows[3]->tile->subtitle(), u"");
    EXPECT_EQ(picker->controller().chosenId(), std::nullopt);

    QTest::mouseClick(rows[2]->tile, Qt::LeftButton);
    EXPECT_EQ(appServices().settings.elevenVoice()->name, u"Omar");
    EXPECT_EQ(picker->controller().chosenId(), std::optional<QString>(QStringLiteral("omar")));
    // The sheet stays open for another choice.
    EXPECT_NE(BottomSheet::openOver(&window), nullptr);
    // The rows are asked for again so that the test does not depend on the tiles surviving the
    // first choice.
    QTest::mouseClick(picker->rows()[0]->tile, Qt::LeftButton);
    EXPECT_EQ(appServices().settings.elevenVoice(), std::nullopt);
    // Choosing the default writes an empty value under the key instead of removing it: the
    // database gives an optional that holds an empty string, while the setting reads as no voice.
    EXPECT_EQ(await(appServices().databaseProvider.read().getValue(QStringLiteral("tts_voice_elevenlabs"))),
              std::optional<QString>(QString()));
}

TEST_F(VoicePickerTest, APreviewGivesWayToTheNextAndStopEndsItAtOnce)
{
    VoicePicker* picker = openPicker();
    VoicePickerController& voices = picker->controller();
    QTest::mouseClick(row(picker, QStringLiteral("aria"))->previewButton, Qt::LeftButton);
    EXPECT_EQ(voices.previewingId(), std::optional<QString>(QStringLiteral("aria")));
    EXPECT_EQ(row(picker, QStringLiteral("aria"))->previewButton->toolTip(), u"Stop");
    QTest::mouseClick(row(picker, QStringLiteral("lena"))->previewButton, Qt::LeftButton);
    EXPECT_EQ(voices.previewingId(), std::optional<QString>(QStringLiteral("lena")));
    EXPECT_EQ(row(picker, QStringLiteral("aria"))->previewButton->toolTip(), u"Preview");
    ASSERT_TRUE(waitUntil([&] { return player->played.size() >= 1; }));
    // Aria's synthesis was overtaken by Lena's: only Lena's sample plays.
    drainEvents();
    // The wait above ends at the first sample, so a second one arriving late would show up only
    // after the events are drained. That is why the exact count is checked here.
    EXPECT_EQ(player->played.size(), 1);
    player->finish();
    EXPECT_EQ(voices.previewingId(), std::nullopt);

    QTest::mouseClick(row(picker, QStringLiteral("lena"))->previewButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return player->played.size() == 2; }));
    // Earlier steps may already have stopped the player, so the count is taken just before the
    // click and only the difference is checked.
    const int stops = player->stops;
    QTest::mouseClick(row(picker, QStringLiteral("lena"))->previewButton, Qt::LeftButton);
    EXPECT_EQ(player->stops, stops + 1);
    EXPECT_EQ(voices.previewingId(), std::nullopt);
    EXPECT_EQ(row(picker, QStringLiteral("lena"))->previewButton->toolTip(), u"Preview");
}

TEST_F(VoicePickerTest, WithoutSoundOutputThePickerSaysSo)
{
    VoicePicker* picker = openPicker();
    // Set after the picker is open, when the player already exists, and before the click: the
    // output is looked for when a preview is asked for.
    player->outputs = false;
    QTest::mouseClick(row(picker, QStringLiteral("aria"))->previewButton, Qt::LeftButton);
    EXPECT_TRUE(picker->controller().noAudioDevice());
    EXPECT_EQ(picker->controller().previewingId(), std::nullopt);
    // isHidden tells whether the line itself was hidden, whatever the state of its parents.
    EXPECT_FALSE(picker->errorLine()->isHidden());
    EXPECT_EQ(picker->errorLine()->text(),
              appServices().localizationProvider.read().l10n().voiceNoAudioDevice());
    EXPECT_TRUE(player->played.isEmpty());
}

TEST_F(VoicePickerTest, AListingFailureLeavesOnlyTheDefaultRow)
{
    // The status is a success but the body has no voices key, so the listing fails in parsing and
    // not in transport.
    fixture.server.respondWith(200, {{"nothing", true}}, {.pathPrefix = "/tts/voices/", .times = 1});
    VoicePicker* picker = showVoicePicker(&window, services(), domain::SpeechEngine::elevenlabs,
                                          appServices().localizationProvider.read());
    ASSERT_TRUE(waitUntil([&] { return !picker->controller().error().isEmpty(); }));
    EXPECT_EQ(picker->rows().size(), 1);
    EXPECT_FALSE(picker->errorLine()->isHidden());
    QTest::keyClick(BottomSheet::openOver(&window), Qt::Key_Escape);
    drainEvents();
    EXPECT_EQ(BottomSheet::openOver(&window), nullptr);
}

} // namespace
} // namespace tavrik::ui
