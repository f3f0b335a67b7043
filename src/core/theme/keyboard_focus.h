#pragma once

#include <QProxyStyle>

class QApplication;

namespace tavrik::ui {

// Focus frames are for people who move the focus with the keyboard. Qt marks a window once Tab moves
// its focus and never clears the mark, so a single Tab left frames on every clicked control for good:
// here a mouse press clears it again. While the mark is set, one frame stands on the focused control
// (on a list, around its current row): a child of the control named "focusFrame", drawn by the theme's
// style sheet, so every control shows the same frame in either theme. The style's own focus rectangles
// are left out, so none is drawn twice.
class KeyboardFocusStyle final : public QProxyStyle {
    Q_OBJECT
public:
    KeyboardFocusStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// Installs the style and the watch of focus and mouse presses on the application, once. With them, a
// dialog that closes gives the keyboard back to the window it stood over, even under a window manager
// that gives it to no window, so that the window's shortcuts work and its frame shows at once.
void useKeyboardFocusFrames(QApplication& app);

// Whether a widget has the focus and the keyboard moved it: the frame stands on it.
bool showsFocusFrame(const QWidget* widget);

// The property that a control filled with the accent colour carries, so that its frame takes the text
// colour, which shows on the accent.
inline constexpr char accentFilledProperty[] = "accentFilled";

} // namespace tavrik::ui
