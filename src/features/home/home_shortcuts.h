#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavrik::ui {

// The keyboard shortcuts of the main window.
enum class HomeShortcut { help, syncNow, newNote, focusAddTask, newList, search, projects, settings };

// The first row of the shortcut table that the key matches. Shift counts only for Ctrl+Shift+N, so
// Ctrl+Shift+L still opens a new list; Alt and Meta are not looked at.
std::optional<HomeShortcut> homeShortcutFor(int key, Qt::KeyboardModifiers modifiers);

// A field that takes typed text: the shortcuts leave its keys alone.
bool isEditableTextField(const QWidget* widget);

// Reads every key pressed in the application and acts on the shortcuts of the screen's window while
// the screen's page is on top and no text field has the focus; help and the settings also from a text
// field. A handled key goes no further.
class HomeShortcutHandler final : public QObject {
    Q_OBJECT
public:
    using Act = std::function<void(HomeShortcut)>;

    HomeShortcutHandler(QWidget* screen, Act act);
    ~HomeShortcutHandler() override;

    // What a key press would do right now; none when it is not handled.
    std::optional<HomeShortcut> shortcutFor(QObject* receiver, const QKeyEvent& event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_screen;
    Act m_act;
};

} // namespace tavrik::ui
