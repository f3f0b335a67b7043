#pragma once

#include "core/providers/provider.h"
#include "data/db/gen/tables.h"
#include "features/task_editor/task_editor_fields.h"
#include "features/task_editor/task_save.h"
#include "platform/clock.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The task editor without its widgets: loads the task and its repeating task, holds the edited fields
// and saves them in one write, then arms the task reminders again.
class TaskEditorController final : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::function<QFuture<std::optional<db::Task>>(const QString& id)> getTask;
        // Writes the rows of the save in one write path call and one transaction.
        std::function<QFuture<void>(const TaskSave& save)> writeSave;
        // Every live task's reminders armed again for the current work days.
        std::function<QFuture<void>()> rearmReminders;
        // The stored task, followed while the editor is open; may be empty.
        std::function<std::unique_ptr<sql::LiveQuery<std::optional<db::Task>>>(const QString& id)> watchTask;
        const Clock* clock = nullptr;
    };
    static Services servicesOf(AppServices& appServices);

    TaskEditorController(Services services, QString taskId, QObject* parent = nullptr);

    void load();

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const QString& taskId() const { return m_taskId; }
    // The task as opened; valid once loaded.
    const db::Task& task() const { return m_task; }
    const std::optional<db::Task>& repeatSource() const { return m_repeatSource; }
    const TaskEditorFields& fields() const { return m_fields; }
    bool isRepeating() const { return m_fields.recurrence != QStringLiteral("none"); }
    // The weekday (1 = Monday) that "Weekly" names and stores.
    int weeklyWeekdayNumber() const;
    QDate today() const { return m_clock->now().date(); }
    // The reminder date picker's range and the date it starts on.
    QDate firstPickableDate() const { return today(); }
    QDate lastPickableDate() const { return QDate(today().year() + 5, 1, 1); }
    QDate initialPickedDate() const { return std::max(m_fields.reminderDate, today()); }

    void setTitle(const QString& title);
    void setDescription(const QString& description);
    void setPriority(int priority);
    void setDone(bool done);
    void setAssignees(const QStringList& names);
    void setTagIds(const QStringList& ids);
    void setRecurrence(const QString& recurrence);
    void setRemind(bool remind);
    void setReminderTime(const QTime& time);
    void setReminderDate(const QDate& date);

    // Saves when the title is not blank; pendingName is a name typed but not yet added. Gives false
    // when nothing was started.
    bool save(const QString& pendingName = {});

signals:
    void loaded();
    // The task is not in the store (deleted for good, or never synced here).
    void missing();
    // Fields changed by the controller itself, not by the caller: loading, or a stored change taken
    // into fields the user had not touched.
    void fieldsReplaced();
    void fieldsChanged();
    void savingChanged(bool saving);
    void saved();
    void saveFailed(const QString& error);

private:
    void finishLoad(const db::Task& task, const std::optional<db::Task>& source);
    void followStored();
    void update(const std::function<void(TaskEditorFields&)>& change);

    Services m_services;
    const Clock* m_clock;
    QString m_taskId;
    db::Task m_task;
    std::optional<db::Task> m_repeatSource;
    // The fields as they were when the editor opened (or as later stored, for fields left untouched).
    TaskEditorFields m_opened;
    TaskEditorFields m_fields;
    bool m_loading = true;
    bool m_saving = false;
    std::unique_ptr<StreamProvider<std::optional<db::Task>>> m_stored;
};

} // namespace tavrik::ui
