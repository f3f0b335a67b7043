#include "core/theme/keyboard_focus.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

namespace tavrik::ui {

namespace {

// Lies over its host without taking a click; the style sheet draws its border.
class FocusFrame final : public QWidget {
public:
    FocusFrame()
    {
        setObjectName(QStringLiteral("focusFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_StyledBackground);
        setFocusPolicy(Qt::NoFocus);
    }
};

bool keyboardMovedFocus(const QWidget* widget)
{
    return widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// Text fields show their caret in their own box; a frame around a whole editor would only repeat it. A
// field drawn without a box, such as an add row, would show no more than a blinking caret: it is framed.
bool framed(const QWidget* widget)
{
    if (auto* field = qobject_cast<const QLineEdit*>(widget))
        return !field->hasFrame() && !widget->isWindow();
    return !qobject_cast<const QTextEdit*>(widget) && !qobject_cast<const QPlainTextEdit*>(widget) &&
           !qobject_cast<const QAbstractSpinBox*>(widget) && !widget->isWindow();
}

class FocusFrames final : public QObject {
public:
    explicit FocusFrames(QApplication& app)
        : QObject(&app)
    {
        setObjectName(QStringLiteral("keyboardFocusWatch"));
        app.installEventFilter(this);
        connect(&app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::TouchBegin) {
            pressed(qobject_cast<QWidget*>(watched));
        } else if (m_host && watched == m_host.data()) {
            // A list's rows move under the frame as it scrolls and changes; a control only resizes.
            if (type == QEvent::Resize || type == QEvent::Paint)
                QTimer::singleShot(0, this, [this] { place(); });
        }
        return false;
    }

private:
    void pressed(QWidget* widget)
    {
        QWidget* window = widget ? widget->window() : nullptr;
        if (!window || !window->testAttribute(Qt::WA_KeyboardFocusChange))
            return;
        window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        // The frame of the control that keeps the focus goes at once.
        follow(nullptr);
        if (QWidget* focused = window->focusWidget())
            focused->update();
    }

    void follow(QWidget* focused)
    {
        m_target = focused;
        auto* view = qobject_cast<QAbstractItemView*>(focused);
        QWidget* host = view ? view->viewport() : focused;
        if (!focused || !keyboardMovedFocus(focused) || !framed(focused))
            host = nullptr;
        m_host = host;
        if (!host) {
            if (m_frame)
                m_frame->hide();
            return;
        }
        if (!m_frame)
            m_frame = new FocusFrame;
        if (m_frame->parentWidget() != host)
            m_frame->setParent(host);
        const bool onAccent = focused->property(accentFilledProperty).toBool() ||
                              focused->objectName() == QLatin1String("filledButton");
        if (m_frame->property("onAccent").toBool() != onAccent) {
            m_frame->setProperty("onAccent", onAccent);
            m_frame->style()->unpolish(m_frame);
            m_frame->style()->polish(m_frame);
        }
        place();
        m_frame->show();
    }

    void place()
    {
        if (!m_frame || !m_host || m_frame->parentWidget() != m_host.data())
            return;
        QRect area = m_host->rect();
        if (auto* view = qobject_cast<QAbstractItemView*>(m_target.data())) {
            const QRect row = view->visualRect(view->currentIndex());
            if (row.isValid())
                area = row.intersected(m_host->rect());
        }
        if (m_frame->geometry() != area)
            m_frame->setGeometry(area);
        // Raising repaints the host even when nothing changes, which would place the frame again.
        if (m_host->children().constLast() != m_frame.data())
            m_frame->raise();
    }

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_host;
    QPointer<FocusFrame> m_frame;
};

// A window manager may give the keyboard to no window when a dialog closes (openbox does): keys then
// still reach the window under it, but Qt takes that window for inactive, so its shortcuts stay dead
// and its focused control shows no frame until a click. The window the dialog stood over takes the
// keyboard back, or the dialog that blocks it now, when one opened as the other closed.
class KeyboardReturn final : public QObject {
public:
    explicit KeyboardReturn(QApplication& app)
        : QObject(&app)
    {
        setObjectName(QStringLiteral("keyboardReturn"));
        app.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType())
            closed(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void closed(QWidget* window)
    {
        if (!window->isWindow() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            return;
        // Qt forgets its active window as the window hides, but the keyboard stays this one's until the
        // window manager moves it. A dialog that closes while another program has the keyboard, or a
        // window that never had it, leaves it where it is.
        QWidget* parent = window->parentWidget();
        if (!parent || !window->windowHandle() || QGuiApplication::focusWindow() != window->windowHandle())
            return;
        // A turn later, once a dialog opened in its place has been made active.
        QTimer::singleShot(0, this, [over = QPointer<QWidget>(parent->window())] {
            if (QApplication::activeWindow())
                return;
            QWidget* next = QApplication::activeModalWidget();
            if (!next)
                next = over;
            // Asked of the window itself: while the closed dialog is still the keyboard's window, Qt may
            // count the window under it as active, and the widget's own request would do nothing.
            if (next && next->isVisible() && next->windowHandle())
                next->windowHandle()->requestActivate();
        });
    }
};

bool isKeyboardFocusStyle(QStyle* style)
{
    // Under an application style sheet the style in use wraps the installed one and owns it.
    return qobject_cast<KeyboardFocusStyle*>(style) ||
           style->findChild<KeyboardFocusStyle*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

KeyboardFocusStyle::KeyboardFocusStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void KeyboardFocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const
{
    // The frame that the watch places is the only one.
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void useKeyboardFocusFrames(QApplication& app)
{
    if (!isKeyboardFocusStyle(QApplication::style()))
        QApplication::setStyle(new KeyboardFocusStyle);
    if (!app.findChild<QObject*>(QStringLiteral("keyboardFocusWatch"), Qt::FindDirectChildrenOnly))
        new FocusFrames(app);
    if (!app.findChild<QObject*>(QStringLiteral("keyboardReturn"), Qt::FindDirectChildrenOnly))
        new KeyboardReturn(app);
}

bool showsFocusFrame(const QWidget* widget)
{
    return widget->hasFocus() && keyboardMovedFocus(widget);
}

} // namespace tavrik::ui
