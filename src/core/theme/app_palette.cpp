/*
 * Builds the colour tables of the light and dark appearance and combines one with a chosen accent.
 * AppPalette::resolve() is the entry point: it picks a base by brightness, looks the accent up by
 * name and returns a copy of the base with three colours exchanged. The accents and both bases are
 * function-local statics, built on first use and then shared by reference, so combining never
 * alters them.
 */
#include "core/theme/app_palette.h"

namespace tavrik::ui {

namespace {

AppAccent makeAccent(const char* name, const char* light, const char* light100, const char* light700,
                     const char* dark, const char* dark100, const char* dark700)
{
    return AppAccent{QString::fromLatin1(name),
                     {QColor(light), QColor(light100), QColor(light700)},
                     {QColor(dark), QColor(dark100), QColor(dark700)}};
}

// The eight strings are passed on by position, in the order in which AppPalette declares its
// colours. A new or moved member there has to be matched here and in both calls, since swapped
// strings still compile.
AppPalette makeBase(Brightness brightness, const AccentTriple& accent, const char* background,
                    const char* surface, const char* text, const char* fill, const char* neutral400,
                    const char* neutral500, const char* neutral700, const char* divider)
{
    return AppPalette{brightness,         accent.accent,      accent.accent100,   accent.accent700,
                      QColor(background), QColor(surface),    QColor(text),       QColor(fill),
                      QColor(neutral400), QColor(neutral500), QColor(neutral700), QColor(divider)};
}

} // namespace

const std::vector<AppAccent>& appAccents()
{
    static const std::vector<AppAccent> accents{
        makeAccent("indigo", "#3563E9", "#E3EAFC", "#1E3FA8", "#5B82F0", "#1E2A4D", "#B4C6F8"),
        makeAccent("violet", "#7C5CF0", "#ECE7FD", "#5236B8", "#9A82F5", "#2A2450", "#CDC2FA"),
        makeAccent("emerald", "#1FA06B", "#DFF5EA", "#146E49", "#3DBB86", "#16332A", "#A8E6C9"),
        makeAccent("amber", "#D9880F", "#FDF0D8", "#9A5F08", "#E8A53C", "#3A2C14", "#F5D9A3"),
        makeAccent("rose", "#E0447C", "#FCE3ED", "#A32A58", "#EC6B9A", "#3D1E2C", "#F7B8CF"),
        makeAccent("teal", "#0EA5A4", "#D9F4F3", "#0A6F6E", "#2FC0BF", "#143434", "#A3E6E5"),
        makeAccent("graphite", "#475569", "#E8EBF0", "#2B3442", "#8B97AB", "#262C36", "#C7CFDB"),
    };
    return accents;
}

const AppAccent& accentByName(const std::optional<QString>& name)
{
    const auto& accents = appAccents();
    if (name) {
        // The comparison is case-sensitive: "teal" finds its accent, while "Teal" ends at the
        // first entry, as a missing name does.
        for (const auto& accent : accents) {
            if (accent.name == *name)
                return accent;
        }
    }
    return accents.front();
}

AppPalette AppPalette::withAccent(const AppAccent& accent) const
{
    // Teal on the dark base gives #2FC0BF, #143434 and #A3E6E5, while the background stays
    // #0F1117.
    const AccentTriple& triple = isDark() ? accent.dark : accent.light;
    AppPalette copy = *this;
    copy.accent = triple.accent;
    copy.accent100 = triple.accent100;
    copy.accent700 = triple.accent700;
    return copy;
}

const AppPalette& AppPalette::lightBase()
{
    // The first accent only fills the three slots until withAccent() replaces them.
    static const AppPalette base =
        makeBase(Brightness::light, appAccents().front().light, "#F4F5FA", "#FFFFFF", "#14161D", "#EEF0F5",
                 "#A0A6B8", "#7B8194", "#3F4453", "#E6E8EF");
    return base;
}

const AppPalette& AppPalette::darkBase()
{
    static const AppPalette base = makeBase(Brightness::dark, appAccents().front().dark, "#0F1117", "#181B24",
                                            "#ECEEF3", "#232733", "#6B7286", "#9AA1B4", "#C3C8D4", "#2A2F3C");
    return base;
}

AppPalette AppPalette::resolve(Brightness brightness, const std::optional<QString>& accentName)
{
    const AppPalette& base = brightness == Brightness::dark ? darkBase() : lightBase();
    return base.withAccent(accentByName(accentName));
}

} // namespace tavrik::ui
