/*
 * Builds an illustration widget in the current accent and opacity, then sets both again whenever
 * ThemeChanges reports a change.
 */
#include "features/shared/themed_illustration.h"

#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "features/shared/animated_svg.h"

namespace tavrik::ui {

double illustrationOpacity(const AppPalette& palette)
{
    return palette.isDark() ? 0.85 : 1.0;
}

AnimatedSvg* themedIllustration(const QString& assetPath, QSize size, QWidget* parent)
{
    const AppPalette& colors = AppColors::current();
    auto* art = new AnimatedSvg(assetPath, size, colors.accent, parent);
    art->setOpacity(illustrationOpacity(colors));
    // With art as the connection's context, the connection ends when the widget is destroyed, so
    // the captured pointer is not used after that.
    QObject::connect(&ThemeChanges::instance(), &ThemeChanges::changed, art, [art] {
        art->setAccent(AppColors::current().accent);
        art->setOpacity(illustrationOpacity(AppColors::current()));
    });
    return art;
}

} // namespace tavrik::ui
