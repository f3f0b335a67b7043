#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace tavrik::ui {

class AnimatedSvg;
struct AppPalette;

// Illustrations are dimmed a little on a dark palette, where their light parts would glare.
double illustrationOpacity(const AppPalette& palette);

// An illustration of the empty screens and panes: in the current palette's accent and opacity, and
// following every change of the palette.
AnimatedSvg* themedIllustration(const QString& assetPath, QSize size, QWidget* parent);

} // namespace tavrik::ui
