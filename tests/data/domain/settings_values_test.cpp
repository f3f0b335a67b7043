/*
 * Checks how single setting values turn into text and back: voices, the enumerations and accent
 * names. Voices and enumerations report unreadable text as an empty optional, whereas accent names
 * fall back to a fixed name, so only the former leave the choice of default to the caller.
 */
#include "data/domain/accent_names.h"
#include "data/domain/settings_values.h"

#include <QDebug>

#include <gtest/gtest.h>

namespace tavrik::domain {
namespace {

// Only the first separator divides id from name. A later one stays in the name, so "v1", "Rachel"
// and "x" joined by it give the id "v1" and a name that still holds the second separator.
TEST(TtsVoice, DecodeSplitsAtTheFirstSeparator)
{
    const auto voice = TtsVoice::decode(QStringLiteral("v1") + QChar(1) + QStringLiteral("Rachel") +
                                        QChar(1) + QStringLiteral("x"));
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->id, QStringLiteral("v1"));
    EXPECT_EQ(voice->name, QStringLiteral("Rachel") + QChar(1) + QStringLiteral("x"));
    EXPECT_TRUE(voice->detail.isEmpty());
    EXPECT_FALSE(voice->sampleUrl);
}

TEST(TtsVoice, DecodeWithoutSeparatorOrText)
{
    const auto whole = TtsVoice::decode(QStringLiteral("en-GB voice"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->id, QStringLiteral("en-GB voice"));
    EXPECT_EQ(whole->name, QStringLiteral("en-GB voice"));
    // Empty text and no text both mean that no voice is chosen.
    EXPECT_FALSE(TtsVoice::decode(QString()));
    EXPECT_FALSE(TtsVoice::decode(std::nullopt));
}

TEST(TtsVoice, EncodeStoresIdAndNameOnly)
{
    const TtsVoice voice{QStringLiteral("id7"), QStringLiteral("Adam"), QStringLiteral("deep"),
                         QStringLiteral("https://example.invalid/s.mp3")};
    EXPECT_EQ(voice.encode(), QStringLiteral("id7") + QChar(1) + QStringLiteral("Adam"));
    const auto back = TtsVoice::decode(voice.encode());
    // Detail and sample address are dropped by encoding, so a decoded voice equals the original
    // only if those were empty.
    EXPECT_EQ(back, (TtsVoice{QStringLiteral("id7"), QStringLiteral("Adam"), {}, {}}));
}

TEST(SettingsValues, EnumerationsGoByTheirNames)
{
    EXPECT_EQ(nameOf(HomeLayout::autoLayout), QStringLiteral("auto"));
    EXPECT_EQ(homeLayoutNamed(QStringLiteral("combined")), HomeLayout::combined);
    // Names are matched with case. The caller gets an empty optional and has to pick the fallback.
    EXPECT_EQ(homeLayoutNamed(QStringLiteral("Combined")), std::nullopt);
    EXPECT_EQ(speechEngineNamed(QStringLiteral("device")), SpeechEngine::device);
    EXPECT_EQ(themeModeNamed(QStringLiteral("dark")), ThemeMode::dark);
    EXPECT_EQ(themeModeNamed(QString()), std::nullopt);
    for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark})
        EXPECT_EQ(themeModeNamed(nameOf(mode)), mode);

    QString printed;
    // The QDebug object is a temporary that writes to the string and is destroyed at the end of
    // this statement, so the text is complete on the next line. Each value is followed by a space,
    // hence the trailing one.
    QDebug(&printed) << SpeechEngine::device << HomeLayout::autoLayout;
    EXPECT_EQ(printed, QStringLiteral("SpeechEngine.device HomeLayout.auto "));
}

TEST(AccentNames, UnknownNamesFallBackToTheFirstAccent)
{
    EXPECT_EQ(accentByName(QStringLiteral("teal")), QStringLiteral("teal"));
    EXPECT_EQ(accentByName(QStringLiteral("graphite")), QStringLiteral("graphite"));
    // Matching is by case here too, so "Teal" counts as unknown.
    EXPECT_EQ(accentByName(QStringLiteral("Teal")), QStringLiteral("indigo"));
    EXPECT_EQ(accentByName(QStringLiteral("")), QStringLiteral("indigo"));
    EXPECT_EQ(accentByName(std::nullopt), QStringLiteral("indigo"));
}

} // namespace
} // namespace tavrik::domain
