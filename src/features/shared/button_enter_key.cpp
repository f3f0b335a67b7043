#include "features/shared/button_enter_key.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace tavrik::ui {

namespace {

bool isPlainEnter(const QKeyEvent& event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool takesEnter(const QAbstractButton& button)
{
    if (!qobject_cast<const QPushButton*>(&button) && !qobject_cast<const QToolButton*>(&button) &&
        button.isCheckable())
        return false;
    const QWidget* window = button.window();
    if (qobject_cast<const QDialog*>(window) || qobject_cast<const QMenu*>(window))
        return false;
    // An Enter that a focused child left unhandled rises to the button that holds it: not the button's.
    const QWidget* focused = QApplication::focusWidget();
    return !focused || focused == &button || !button.isAncestorOf(focused);
}

// Hands the button a Space for each Enter, so that it shows its pressed look, opens its menu and presses
// on the key's release exactly as it does for Space.
class ButtonEnterKey final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !isPlainEnter(key))
            return false;
        if (event->type() == QEvent::KeyPress && !key.isAutoRepeat()) {
            if (!takesEnter(*button))
                return false;
            m_pressed = button;
        } else if (m_pressed != button) {
            return false;
        } else if (key.isAutoRepeat()) {
            // Held down, it stays one press, as Space does.
            return true;
        } else {
            m_pressed = nullptr;
        }
        QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(button, &space);
        return true;
    }

private:
    // The button whose Enter went down here: only its release becomes a Space.
    QPointer<QAbstractButton> m_pressed;
};

} // namespace

QObject* pressButtonsWithEnter(QApplication& app)
{
    const QString name = QStringLiteral("buttonEnterKey");
    if (auto* installed = app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return installed;
    auto* watch = new ButtonEnterKey(&app);
    watch->setObjectName(name);
    app.installEventFilter(watch);
    return watch;
}

} // namespace tavrik::ui
