#pragma once

#include "platform/json.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// What the department overview does, without widgets: it asks the server for the overview when it is
// made and on refresh, keeps the shown one while a refresh runs, and opens the tasks listed in it.
class DepartmentController final : public QObject {
    Q_OBJECT
public:
    // Opens the project-task editor for a task found in the store; completes when it closes.
    using EditProjectTask = std::function<QFuture<void>(const QString& taskId)>;

    DepartmentController(AppServices& appServices, QString departmentId, EditProjectTask edit,
                         QObject* parent = nullptr);

    bool isLoading() const { return !m_overview && !m_error; }
    const std::optional<Json>& overview() const { return m_overview; }
    const std::optional<QString>& error() const { return m_error; }
    // The employee order, one for every department while the application runs.
    static QString sort();
    void setSort(const QString& sort);

    QFuture<void> refresh();
    // A task that this device holds and has not deleted opens in the editor, and the overview is asked for
    // again afterwards; any other opens its project.
    void openTask(const Json& task);
    void openProject(const QString& projectId);

signals:
    void changed();

private:
    AppServices& m_appServices;
    QString m_departmentId;
    EditProjectTask m_edit;
    std::optional<Json> m_overview;
    std::optional<QString> m_error;
    int m_run = 0;
};

} // namespace tavrik::ui
