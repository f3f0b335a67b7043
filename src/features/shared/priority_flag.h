#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QPainter;
class QWidget;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The priority flag of a task row: filled in the priority's colour for 1 to 3, outlined otherwise, and
// the menu that sets the priority.
class PriorityFlag final {
public:
    // None for "no priority".
    static std::optional<QColor> colorOf(int priority);
    static void paint(QPainter& painter, const QRectF& box, int priority);
    static QIcon icon(int priority, int size);
    static QString tooltip(const AppLocalizations& l10n, int priority);
    // The four priorities from high to none, the current one ticked; choosing one calls onChoose.
    static QMenu* menu(QWidget* parent, const AppLocalizations& l10n, int current,
                       std::function<void(int priority)> onChoose);
};

} // namespace tavrik::ui
