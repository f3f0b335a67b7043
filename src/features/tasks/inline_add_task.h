#pragma once

#include <QFuture>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The add row at the foot of a task list: type a title, press Enter, and the next one can be typed at
// once. The caller writes the item.
class InlineAddTask final : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<QFuture<void>(const QString& title)>;

    // Callers pass insets of 14 at the start, 8 at the end and 2 above and below; the project screen 14, 6,
    // 0, 0. The row does not take the focus by itself: a screen's shortcut focuses field().
    InlineAddTask(const AppLocalizations& l10n, const QString& hint, Submit onSubmit,
                  QMargins insets = QMargins(14, 2, 8, 2), QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // Present only while the trimmed text is not empty.
    QToolButton* addButton() const { return m_add; }

    // A screen that swaps an empty state for its list holds one add row in each: the two show the same
    // text from now on, starting with the other's, so a swap keeps what was half typed.
    void shareTextWith(InlineAddTask& other);

private:
    void submit();
    void updateAddButton();

    Submit m_onSubmit;
    QLabel* m_icon;
    QLineEdit* m_field;
    QToolButton* m_add;
    QWidget* m_placeholder;
};

} // namespace tavrik::ui
