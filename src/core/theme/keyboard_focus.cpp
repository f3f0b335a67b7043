#include "core/theme/keyboard_focus.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace tavrik::ui {

namespace {

class MousePressWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::TouchBegin)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* window = widget ? widget->window() : nullptr;
        if (!window || !window->testAttribute(Qt::WA_KeyboardFocusChange))
            return false;
        window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        // The frame of the control that keeps the focus goes at once, not at its next repaint.
        if (QWidget* focused = window->focusWidget())
            focused->update();
        return false;
    }
};

bool isKeyboardFocusStyle(QStyle* style)
{
    // Under an application style sheet the style in use wraps the installed one and owns it.
    return qobject_cast<KeyboardFocusStyle*>(style) ||
           style->findChild<KeyboardFocusStyle*>(QString(), Qt::FindDirectChildrenOnly);
}

bool byKeyboard(const QStyleOption* option, const QWidget* widget)
{
    // Item views mark every focus frame of theirs as the keyboard's, so the window tells instead.
    return widget ? widget->window()->testAttribute(Qt::WA_KeyboardFocusChange)
                  : bool(option->state & QStyle::State_KeyboardFocusChange);
}

} // namespace

KeyboardFocusStyle::KeyboardFocusStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void KeyboardFocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const
{
    if (element == PE_FrameFocusRect && !byKeyboard(option, widget))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void useKeyboardFocusFrames(QApplication& app)
{
    if (!isKeyboardFocusStyle(QApplication::style()))
        QApplication::setStyle(new KeyboardFocusStyle);
    const QString watchName = QStringLiteral("keyboardFocusWatch");
    if (!app.findChild<QObject*>(watchName, Qt::FindDirectChildrenOnly)) {
        auto* watch = new MousePressWatch(&app);
        watch->setObjectName(watchName);
        app.installEventFilter(watch);
    }
}

bool showsFocusFrame(const QWidget* widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

} // namespace tavrik::ui
