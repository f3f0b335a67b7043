/*
 * Turns key presses anywhere in the application into home screen actions. A filter on the
 * application object hands each key press to shortcutFor(), which checks where the key was going
 * and what has the focus, and looks the key up in the table of homeShortcutFor(). A match is
 * passed to the callback given at construction and the event is swallowed; otherwise the key
 * travels on unchanged.
 */
#include "features/home/home_shortcuts.h"

#include "features/home/page_on_top.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tavrik::ui {

std::optional<HomeShortcut> homeShortcutFor(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_F1:
        return HomeShortcut::help;
    case Qt::Key_F5:
        return HomeShortcut::syncNow;
    case Qt::Key_N:
        // The Shift form has to be tested first: Ctrl+Shift+N also satisfies the plain Ctrl test
        // below and would otherwise end as focusAddTask. N without Ctrl matches neither.
        if (ctrl && shift)
            return HomeShortcut::newNote;
        if (ctrl)
            return HomeShortcut::focusAddTask;
        break;
    case Qt::Key_L:
        if (ctrl)
            return HomeShortcut::newList;
        break;
    case Qt::Key_F:
        if (ctrl)
            return HomeShortcut::search;
        break;
    case Qt::Key_P:
        if (ctrl)
            return HomeShortcut::projects;
        break;
    case Qt::Key_Comma:
        if (ctrl)
            return HomeShortcut::settings;
        break;
    default:
        break;
    }
    return std::nullopt;
}

// A read-only field or a fixed combo box gives false, so shortcuts still work while it has the
// focus. Null gives false as well, since every cast then fails.
bool isEditableTextField(const QWidget* widget)
{
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

HomeShortcutHandler::HomeShortcutHandler(QWidget* screen, Act act)
    : QObject(screen)
    , m_screen(screen)
    , m_act(std::move(act))
{
    qApp->installEventFilter(this);
}

HomeShortcutHandler::~HomeShortcutHandler()
{
    qApp->removeEventFilter(this);
}

std::optional<HomeShortcut> HomeShortcutHandler::shortcutFor(QObject* receiver, const QKeyEvent& event) const
{
    // Auto-repeat is dropped so that holding a key acts once. The screen pointer turns null when
    // the screen is destroyed.
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat() || !m_screen)
        return std::nullopt;
    auto* target = qobject_cast<QWidget*>(receiver);
    // Qt can offer the same key press to the native window object before the widget; the cast lets
    // only the widget delivery count. A dialog is a window of its own, so its keys fail the window
    // comparison.
    if (!target || target->window() != m_screen->window() || !isPageOnTop(m_screen))
        return std::nullopt;
    const auto shortcut = homeShortcutFor(event.key(), event.modifiers());
    // Help and the settings type nothing, so they also work from a text field, as from a list page's
    // add row; every other key is the field's.
    const bool typesNothing = shortcut == HomeShortcut::help || shortcut == HomeShortcut::settings;
    if (!typesNothing && isEditableTextField(QApplication::focusWidget()))
        return std::nullopt;
    // The add field is the home screen's own; on another tab the key is left to the page shown there
    // (a list in the detail pane goes to its add row).
    if (shortcut == HomeShortcut::focusAddTask && !m_screen->isVisible())
        return std::nullopt;
    return shortcut;
}

bool HomeShortcutHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto shortcut = shortcutFor(watched, static_cast<const QKeyEvent&>(*event));
    if (!shortcut)
        return false;
    m_act(*shortcut);
    return true;
}

} // namespace tavrik::ui
