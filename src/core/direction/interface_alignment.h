#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace tavrik::ui {

// Qt places a label's text by the direction of the text itself. The interface's own texts (headings,
// numbers, captions) stand at the interface's start instead, as the rest of the row does; these place
// them there.

// The alignment made absolute for the interface's direction: leading is the interface's start side,
// trailing its end. Centred, justified and vertical parts are kept; an absolute alignment is returned as
// it is.
Qt::Alignment alignedToInterface(Qt::Alignment alignment, Qt::LayoutDirection interfaceDirection);

// The direction a widget's contents are laid out in: its parent's, or the application's for a window.
Qt::LayoutDirection interfaceDirectionOf(const QWidget* widget);

// Keeps the label's text at the side its alignment names in the interface's direction, now and after
// the interface's direction changes, whatever direction its text has.
void keepAlignedToInterface(QLabel* label);

} // namespace tavrik::ui
