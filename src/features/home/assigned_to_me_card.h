#pragma once

#include "data/db/gen/tables.h"

#include <QFrame>

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

using AssignedTask = std::pair<db::ProjectTask, db::Project>;

// The open tasks assigned to the user in the given projects, in the tasks' order, each with its project.
std::vector<AssignedTask> assignedToMe(const std::vector<db::ProjectTask>& tasks,
                                       const std::vector<db::Project>& projects, std::optional<qint64> myId);

// The home card of the open project tasks assigned to the signed-in user in the active space's
// projects: ticking completes one, its project chip opens the project, the rest of the row its editor.
// Nothing shows while there are none.
class AssignedToMeCard final : public QFrame {
    Q_OBJECT
public:
    static constexpr int shownRows = 8;

    explicit AssignedToMeCard(AppServices& appServices, QWidget* parent = nullptr);
    const std::vector<AssignedTask>& assigned() const { return m_assigned; }
    QLabel* countLabel() const { return m_count; }
    QLabel* moreLabel() const { return m_more; }
    // The rows shown, in order, each named after its task's id.
    QList<QWidget*> rows() const;
    void complete(const db::ProjectTask& task);

private:
    void refresh();

    AppServices& m_appServices;
    std::vector<AssignedTask> m_assigned;
    QLabel* m_title;
    QLabel* m_count;
    QVBoxLayout* m_rows;
    QLabel* m_more;
};

} // namespace tavrik::ui
