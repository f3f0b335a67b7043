#pragma once

#include "data/db/gen/tables.h"

#include <QDate>
#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BidiText;
class ExtendedFab;
class InlineAddTask;
class ProjectHeader;
class ProjectListsSection;
class ProjectMembersSection;
class ProjectNotesSection;
class ProjectScreenController;
class ProjectTaskRowsView;
class ProjectUpdatesSection;
class SharedChip;

// The page of one project: header, members, tasks, linked lists, notes, meetings and the update feed,
// following the store live; its menu changes the project. A project shared to view only is read here
// without any control that writes to it.
class ProjectScreen final : public QWidget {
    Q_OBJECT
public:
    // Replaces the toolkit's date picker for "Pause until a date…", for tests.
    using PickDate = std::function<QFuture<std::optional<QDate>>(const QDate& initial, const QDate& first,
                                                                 const QDate& last)>;
    // Replaces the confirmation of "Delete project", for tests.
    using Confirm = std::function<QFuture<bool>(const QString& name)>;

    ProjectScreen(AppServices& appServices, const QString& projectId, bool inPane, QWidget* parent = nullptr);

    const QString& projectId() const { return m_projectId; }
    const std::optional<db::Project>& project() const { return m_project; }
    bool isLoading() const;
    // The chip's widest: another account's long display name must not widen the title bar.
    static constexpr int sharedChipMaxWidth = 200;

    QLabel* titleLabel() const;
    SharedChip* sharedChip() const { return m_sharedChip; }
    ProjectHeader* header() const { return m_header; }
    ProjectMembersSection* members() const { return m_members; }
    ProjectTaskRowsView* taskRows() const { return m_rows; }
    QLabel* noTasksText() const { return m_noTasks; }
    QToolButton* assignedOnlyChip() const { return m_assignedOnly; }
    InlineAddTask* addRow() const { return m_addRow; }
    ProjectListsSection* lists() const { return m_lists; }
    ProjectNotesSection* notes() const { return m_notes; }
    ProjectNotesSection* meetings() const { return m_meetings; }
    ProjectUpdatesSection* updates() const { return m_updates; }
    ExtendedFab* postUpdateButton() const { return m_postUpdate; }
    QToolButton* menuButton() const { return m_menuButton; }
    // Builds the project menu as it would open now.
    QMenu* buildMenu();
    // Runs the menu entry with that key.
    void runMenu(const QString& key);
    void setPickDate(PickDate pickDate) { m_pickDate = std::move(pickDate); }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

private:
    QWidget* buildBar(bool inPane);
    QWidget* buildBody();
    void retranslate();
    void refresh();
    void refreshTasks();
    void rename();
    void pauseUntil();
    void deleteProject();
    void update(const db::Project& changed);

    AppServices& m_appServices;
    QString m_projectId;
    ProjectScreenController* m_controller;
    std::optional<db::Project> m_project;
    BidiText* m_title;
    SharedChip* m_sharedChip;
    QToolButton* m_back = nullptr;
    QToolButton* m_close = nullptr;
    QToolButton* m_menuButton;
    QWidget* m_loading;
    QScrollArea* m_scroll;
    ProjectHeader* m_header;
    ProjectMembersSection* m_members;
    QLabel* m_tasksCaption;
    QToolButton* m_assignedOnly;
    QWidget* m_tasksCard;
    ProjectTaskRowsView* m_rows;
    QLabel* m_noTasks;
    QWidget* m_addDivider;
    InlineAddTask* m_addRow;
    ProjectListsSection* m_lists;
    ProjectNotesSection* m_notes;
    ProjectNotesSection* m_meetings;
    ProjectUpdatesSection* m_updates;
    ExtendedFab* m_postUpdate;
    PickDate m_pickDate;
    Confirm m_confirm;
};

} // namespace tavrik::ui
