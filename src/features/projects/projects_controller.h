#pragma once

#include "features/project_tasks/projects_order.h"

#include <QObject>
#include <QSet>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// What the projects list shows: the active space's projects in the user's order, narrowed by the
// search, and which of them had their update today. Dragging and the pin menu write through here.
class ProjectsController final : public QObject {
    Q_OBJECT
public:
    ProjectsController(AppServices& appServices, QObject* parent = nullptr);

    // The projects in order, before the search.
    const Projects& all() const { return m_all; }
    // What the list shows.
    const Projects& shown() const { return m_shown; }
    const QString& query() const { return m_query; }
    // Dragging is offered only without a search.
    bool canReorder() const { return m_query.trimmed().isEmpty(); }
    // A done, live task that carries the project's id: its daily update item was ticked today.
    bool updatedToday(const QString& projectId) const { return m_updatedToday.contains(projectId); }

    void setQuery(const QString& query);
    // Moves a shown project to the slot before `to`; the drop decides its pin.
    void moveProject(int from, int to);
    void togglePin(const db::Project& project);

signals:
    void changed();

private:
    void refresh();

    AppServices& m_appServices;
    Projects m_all;
    Projects m_shown;
    QString m_query;
    QSet<QString> m_updatedToday;
};

} // namespace tavrik::ui
