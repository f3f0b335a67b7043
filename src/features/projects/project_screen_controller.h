#pragma once

#include "data/db/gen/tables.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>

#include <optional>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// Every change the page of one project and its sections make, through the single write path.
class ProjectScreenController final : public QObject {
    Q_OBJECT
public:
    ProjectScreenController(AppServices& appServices, QString projectId, QObject* parent = nullptr);

    const QString& projectId() const { return m_projectId; }

    QFuture<void> update(const db::Project& changed);
    QFuture<void> pauseUntil(const db::Project& project, const QDateTime& day);
    QFuture<void> deleteProject(const db::Project& project);

    QFuture<db::ProjectTask> addTask(const QString& title);
    QFuture<void> toggleTask(const db::ProjectTask& task);
    QFuture<void> deleteTask(const db::ProjectTask& task);

    // Links the list to this project, as its main list when asked.
    QFuture<void> linkList(const db::TaskList& list, bool main);
    QFuture<void> unlinkList(const db::TaskList& list);
    QFuture<db::TaskList> createList(const QString& name);
    // A note, or a meeting, of this project.
    QFuture<db::Note> createNote(const QString& title, bool meeting);
    // For the project's task states dialog; none gives its tasks tick boxes.
    static QFuture<void> setTaskStatuses(AppServices& appServices, const QString& projectId,
                                         const std::optional<QString>& statuses);

private:
    AppServices& m_appServices;
    QString m_projectId;
};

} // namespace tavrik::ui
