#include "features/shared/wheel_guard.h"

#include <QEvent>
#include <QWidget>

namespace tavrik::ui {

namespace {

class WheelGuard final : public QObject {
public:
    explicit WheelGuard(QWidget* control)
        : QObject(control)
        , m_control(control)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_control || event->type() != QEvent::Wheel || m_control->hasFocus())
            return false;
        // Kept from the control and left unaccepted, so the application hands it on to the form.
        event->ignore();
        return true;
    }

private:
    QWidget* m_control;
};

} // namespace

void takeWheelOnlyWhenFocused(QWidget* control)
{
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelGuard(control));
}

} // namespace tavrik::ui
