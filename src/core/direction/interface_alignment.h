#pragma once

#include <QString>
#include <QTextOption>

class QLabel;
class QWidget;

namespace tavrik::ui {

// Qt places a label's text, and text drawn with a text direction, by the direction of the text itself: a
// right-to-left title in a left-to-right row ends up at the far end, away from the dot, box or icon
// before it. These place a text by the interface's direction and keep the text's own direction for its
// shaping only.

// The alignment made absolute for the interface's direction: leading is the interface's start side,
// trailing its end. Centred, justified and vertical parts are kept; an absolute alignment is returned as
// it is.
Qt::Alignment alignedToInterface(Qt::Alignment alignment, Qt::LayoutDirection interfaceDirection);

// The direction a widget's contents are laid out in: its parent's, or the application's for a window.
Qt::LayoutDirection interfaceDirectionOf(const QWidget* widget);

// Options for drawing one line of text in its own direction at the interface's side.
QTextOption ownDirectionTextOption(const QString& text, Qt::LayoutDirection interfaceDirection,
                                   Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter);

// Keeps the label's text at the side its alignment names in the interface's direction, now and after
// the interface's direction changes, whatever direction its text has.
void keepAlignedToInterface(QLabel* label);

} // namespace tavrik::ui
