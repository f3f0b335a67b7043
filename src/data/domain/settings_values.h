#pragma once

#include <QString>

#include <optional>

class QDebug;

namespace tavrik::domain {

enum class ThemeMode { system, light, dark };
// How the read-aloud and transcription work: the server's speech service or the system's own engines.
enum class SpeechEngine { elevenlabs, device };
// The shell picks the arrangement (auto), or lists and notes get a tab of their own or sit beside Today.
enum class HomeLayout { autoLayout, separate, combined };

QString nameOf(ThemeMode mode);
QString nameOf(SpeechEngine engine);
QString nameOf(HomeLayout layout);
std::optional<ThemeMode> themeModeNamed(const QString& name);
std::optional<SpeechEngine> speechEngineNamed(const QString& name);
std::optional<HomeLayout> homeLayoutNamed(const QString& name);

// For diagnostics only: "SpeechEngine.device", "HomeLayout.auto".
QDebug operator<<(QDebug debug, SpeechEngine engine);
QDebug operator<<(QDebug debug, HomeLayout layout);

// One read-aloud voice. Only the id and the name are stored.
struct TtsVoice {
    QString id;
    QString name;
    QString detail;                   // a server voice's description, a device voice's locale
    std::optional<QString> sampleUrl; // a server voice's sample

    bool operator==(const TtsVoice&) const = default;

    // The id, U+0001, the name.
    QString encode() const;
    // Never fails: text without the separator is both id and name; empty or absent text is no voice.
    static std::optional<TtsVoice> decode(const std::optional<QString>& text);
};

} // namespace tavrik::domain
