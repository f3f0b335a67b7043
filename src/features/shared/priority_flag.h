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

// The colour of a priority from 1 (low) to 3 (high) wherever one is drawn: list tasks, project tasks
// and the department overview. None for "no priority" and for any value outside the scale.
std::optional<QColor> priorityColor(qint64 priority);

// The priority flag of a task row: filled in the priority's colour for 1 to 3, outlined otherwise, and
// the menu that sets the priority.
class PriorityFlag final {
public:
    static void paint(QPainter& painter, const QRectF& box, int priority);
    static QIcon icon(int priority, int size);
    static QString tooltip(const AppLocalizations& l10n, int priority);
    // The four priorities from high to none, the current one ticked; choosing one calls onChoose.
    static QMenu* menu(QWidget* parent, const AppLocalizations& l10n, int current,
                       std::function<void(int priority)> onChoose);
};

} // namespace tavrik::ui
