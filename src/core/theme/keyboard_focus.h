#pragma once

#include <QProxyStyle>

class QApplication;

namespace tavrik::ui {

// Focus frames are for people who move the focus with the keyboard. Qt marks a window once Tab moves
// its focus and never clears the mark, so a single Tab left frames on every clicked control for good:
// here a mouse press clears it again, and stock controls draw their frame only while it is set.
class KeyboardFocusStyle final : public QProxyStyle {
    Q_OBJECT
public:
    KeyboardFocusStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// Installs the style and the watch of mouse presses on the application, once.
void useKeyboardFocusFrames(QApplication& app);

// Whether a widget that paints itself draws its focus frame: it has the focus and the keyboard moved it.
bool showsFocusFrame(const QWidget* widget);

} // namespace tavrik::ui
