/*
 * Turns settings values into the short texts kept in the store and back. One name table per
 * enumeration serves both directions, by index for writing and by search for reading, so the two
 * cannot drift apart. A voice is packed into a single text.
 */
#include "data/domain/settings_values.h"

#include <QDebug>

#include <array>
#include <utility>

namespace tavrik::domain {
namespace {

constexpr QChar voiceSeparator(0x0001);

// Declaration order of each enumeration; the stored names are its values' names.
constexpr std::array themeModeNames{"system", "light", "dark"};
constexpr std::array speechEngineNames{"elevenlabs", "device"};
constexpr std::array homeLayoutNames{"auto", "separate", "combined"};

// The index of the match becomes the enumerator: "dark" is at 2, thus ThemeMode(2). Case matters,
// and an unknown or empty name gives nothing, which leaves the default to the caller.
template <class Enum, size_t N>
std::optional<Enum> valueNamed(const std::array<const char*, N>& names, const QString& name)
{
    for (size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i]))
            return Enum(i);
    }
    return std::nullopt;
}

} // namespace

QString nameOf(ThemeMode mode)
{
    // The index is not checked, so a new enumerator needs its table entry at the same position.
    return QLatin1String(themeModeNames[size_t(mode)]);
}
QString nameOf(SpeechEngine engine)
{
    return QLatin1String(speechEngineNames[size_t(engine)]);
}
QString nameOf(HomeLayout layout)
{
    return QLatin1String(homeLayoutNames[size_t(layout)]);
}

std::optional<ThemeMode> themeModeNamed(const QString& name)
{
    return valueNamed<ThemeMode>(themeModeNames, name);
}

std::optional<SpeechEngine> speechEngineNamed(const QString& name)
{
    return valueNamed<SpeechEngine>(speechEngineNames, name);
}

std::optional<HomeLayout> homeLayoutNamed(const QString& name)
{
    return valueNamed<HomeLayout>(homeLayoutNames, name);
}

QDebug operator<<(QDebug debug, SpeechEngine engine)
{
    // Restores the caller's quoting and spacing, which the next line changes.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "SpeechEngine." << nameOf(engine);
    return debug;
}

QDebug operator<<(QDebug debug, HomeLayout layout)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "HomeLayout." << nameOf(layout);
    return debug;
}

QString TtsVoice::encode() const
{
    return id + voiceSeparator + name;
}

std::optional<TtsVoice> TtsVoice::decode(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // The first separator splits, so a name may contain one but an id must not. With id "v1" and
    // name "Soft" it is at 2, giving left(2) and mid(3).
    const qsizetype separator = text->indexOf(voiceSeparator);
    if (separator < 0)
        return TtsVoice{*text, *text, {}, {}};
    return TtsVoice{text->left(separator), text->mid(separator + 1), {}, {}};
}

} // namespace tavrik::domain
