#pragma once

#include "data/db/gen/tables.h"
#include "features/task_editor/editor_providers.h"

#include <QAbstractListModel>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The state a project task shows: its own status when it is one of the states, else the last state
// for a done task and the first for an open one. Empty without states.
QString displayedState(const db::ProjectTask& task, const QStringList& states);

// The tasks of one project, with what their rows show besides the task: the project's colour and
// states, and which tasks are on Today.
class ProjectTaskRowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const db::ProjectTask& taskAt(int row) const { return m_tasks.at(std::size_t(row)); }
    const QStringList& states() const { return m_states; }
    const QString& color() const { return m_color; }
    bool isOnToday(const QString& taskId) const { return m_onToday.contains(taskId); }
    // A viewer's rows: no Today button, since a Today reference would write the task when ticked.
    bool isReadOnly() const { return m_readOnly; }
    // The checklist progress of a task; none without items.
    SubTaskCount checklistOf(const QString& taskId) const { return m_checklists.value(taskId); }

    // Rows that stayed are repainted in place; added rows at the end are inserted; anything else is
    // laid out anew.
    void setTasks(std::vector<db::ProjectTask> tasks);
    void setLook(const QString& color, const QStringList& states);
    void setOnToday(QSet<QString> ids);
    void setChecklists(QHash<QString, SubTaskCount> counts);
    void setReadOnly(bool readOnly);

private:
    std::vector<db::ProjectTask> m_tasks;
    QStringList m_states;
    QString m_color;
    QSet<QString> m_onToday;
    QHash<QString, SubTaskCount> m_checklists;
    bool m_readOnly = false;
};

// Where the controls of one row sit.
struct ProjectTaskRowParts {
    QRect tick;
    QRect title;
    QRect avatars;
    QRect checklist;
    QRect today;
    QRect flag;
    QRect status;
};

class ProjectTaskRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 44;

    ProjectTaskRowDelegate(std::function<const AppLocalizations&()> l10n, std::function<QString()> language,
                           QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    ProjectTaskRowParts parts(const QRect& row, const ProjectTaskRowsModel& model, int index,
                              Qt::LayoutDirection direction, const QFont& font) const;
    // The text at the end of the row: the state, or the done day without states.
    QString endText(const ProjectTaskRowsModel& model, int index) const;
    QString toolTip(const ProjectTaskRowsModel& model, const db::ProjectTask& task,
                    const ProjectTaskRowParts& parts, const QPoint& point) const;

private:
    std::function<const AppLocalizations&()> m_l10n;
    std::function<QString()> m_language;
};

// The rows of the TASKS card; as tall as its rows, inside the page's scrolling column. A viewer's rows
// offer only what writes nothing to the project. Keys act on the current row as on a list's rows: Enter
// opens it, Space ticks it, Delete deletes it and the menu key opens its actions.
class ProjectTaskRowsView final : public QListView {
    Q_OBJECT
public:
    ProjectTaskRowsView(ProjectTaskRowDelegate* delegate, ProjectTaskRowsModel* model,
                        QWidget* parent = nullptr);
    ProjectTaskRowsModel* rowsModel() const { return m_model; }
    ProjectTaskRowDelegate* rowDelegate() const { return m_delegate; }
    ProjectTaskRowParts partsOf(int row) const;
    void setReadOnly(bool readOnly)
    {
        m_readOnly = readOnly;
        m_model->setReadOnly(readOnly);
    }
    bool isReadOnly() const { return m_readOnly; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void tickRequested(const db::ProjectTask& task);
    // A viewer's tick, priority or status change, which the project's owner does not allow.
    void changeRefused(const db::ProjectTask& task);
    void todayRequested(const db::ProjectTask& task);
    void priorityMenuRequested(const db::ProjectTask& task, const QPoint& globalPosition);
    void statusMenuRequested(const db::ProjectTask& task, const QPoint& globalPosition);
    void editRequested(const db::ProjectTask& task);
    void actionsRequested(const db::ProjectTask& task);
    void deleteRequested(const db::ProjectTask& task);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    ProjectTaskRowDelegate* m_delegate;
    ProjectTaskRowsModel* m_model;
    bool m_readOnly = false;
    int m_pressedRow = -1;
    int m_longPress = 0;
    bool m_longPressed = false;
};

} // namespace tavrik::ui
