#pragma once

#include "data/repository/task_records.h"
#include "data/db/gen/tables.h"

#include <QFuture>
#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// A checklist ready to be saved: the suggested file name and its text.
struct ExportedText {
    QString fileName;
    QString text;
};

// The logic of one list's page, without widgets: the list and its tasks as the live queries give them,
// and every change the page makes, each through the window's single write path.
class ListScreenController final : public QObject {
    Q_OBJECT
public:
    ListScreenController(AppServices& appServices, QString listId, QObject* parent = nullptr);

    const QString& listId() const { return m_listId; }
    // None while loading and once no live list has the id.
    std::optional<db::TaskList> list() const;
    // The list's tasks as the page shows them; empty while loading.
    std::shared_ptr<const repo::TaskRecords> tasks() const;
    bool readOnly() const;
    // What reading aloud reads: the titles of the open tasks, in list order.
    QStringList openTaskTitles() const;

    QFuture<db::Task> addTask(const QString& title);
    QFuture<void> sortOpenFirst();
    QFuture<void> moveToOtherSpace(const db::TaskList& list);
    QFuture<void> rename(const db::TaskList& list, const QString& name);
    QFuture<void> setColor(const db::TaskList& list, const QString& color);
    QFuture<void> setArchived(const db::TaskList& list, bool archived);
    // Also for the undo of a page that has closed meanwhile.
    static QFuture<void> setArchived(AppServices& appServices, const db::TaskList& list, bool archived);
    // The empty project takes the list out of its project; a list stays its project's main list only when
    // it was one.
    QFuture<void> setProject(const db::TaskList& list, const std::optional<QString>& projectId, bool main);
    QFuture<void> mergeInto(const db::TaskList& list, const db::TaskList& target);
    QFuture<void> deleteList();

    // Where this list can be merged: the active space's main list first, then its other lists, without
    // this list and without lists the user may only read.
    std::vector<db::TaskList> mergeTargets() const;
    // The checklist of the tasks the page shows now, done ones included.
    ExportedText exportText(const db::TaskList& list) const;

    // The height of the empty page's illustration box: what the add row leaves, but at least 120.
    static int emptyBoxHeight(int availableHeight, bool withAddRow);

signals:
    void listChanged();
    void tasksChanged();

private:
    AppServices& m_appServices;
    QString m_listId;
};

} // namespace tavrik::ui
