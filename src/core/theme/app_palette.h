#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace tavrik::ui {

enum class Brightness { light, dark };

// The three accent colours of one brightness.
struct AccentTriple {
    QColor accent;
    QColor accent100; // a light tint on light palettes, a dark tone on dark ones
    QColor accent700; // a deep shade on light palettes, a light one on dark ones
};

struct AppAccent {
    QString name;
    AccentTriple light;
    AccentTriple dark;
};

// The seven accents in their fixed order; indigo first.
const std::vector<AppAccent>& appAccents();

// The accent with exactly that name, else indigo.
const AppAccent& accentByName(const std::optional<QString>& name);

// The resolved colours of one appearance.
struct AppPalette {
    Brightness brightness = Brightness::light;
    QColor accent;
    QColor accent100;
    QColor accent700;
    QColor background;
    QColor surface;
    QColor text;
    QColor fill;
    QColor neutral400;
    QColor neutral500;
    QColor neutral700;
    QColor divider;

    bool isDark() const { return brightness == Brightness::dark; }
    AppPalette withAccent(const AppAccent& accent) const;

    static const AppPalette& lightBase();
    static const AppPalette& darkBase();
    static AppPalette resolve(Brightness brightness, const std::optional<QString>& accentName);

    bool operator==(const AppPalette&) const = default;
};

} // namespace tavrik::ui
