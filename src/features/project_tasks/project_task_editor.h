#pragma once

#include "data/db/gen/tables.h"

#include <QDialog>
#include <QFuture>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class AssigneeField;

// The dialog that edits one project task: title, status, assignees, description and priority are
// written together by Save; the checklist, the Today toggle and the comments write at once. A viewer of
// the project reads it without any control that writes, and is told so.
class ProjectTaskEditor final : public QDialog {
    Q_OBJECT
public:
    static constexpr int wideFrom = 760;

    ProjectTaskEditor(AppServices& appServices, const db::ProjectTask& task, QWidget* parent = nullptr);

    QLabel* heading() const { return m_heading; }
    // Tells a viewer why nothing here can be changed.
    QLabel* viewOnlyNote() const { return m_viewOnlyNote; }
    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QList<QToolButton*> statusChips() const;
    QList<QToolButton*> priorityChips() const { return m_priorityChips; }
    AssigneeField* assigneeField() const { return m_assignees; }
    QPushButton* saveButton() const { return m_save; }
    QToolButton* todayButton() const { return m_today; }
    QToolButton* copyIdButton() const { return m_copyId; }
    QToolButton* closeButton() const { return m_close; }
    const std::optional<QString>& selectedState() const { return m_selected; }
    bool isWide() const { return m_wide; }
    bool isReadOnly() const { return m_readOnly; }
    void save();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList states();
    void retranslate();
    void refreshProject();
    // The heading and the view-only note, in the language shown.
    void showWhoMayEdit();
    void rebuildStatusChips();
    void refreshPriorityChips();
    void refreshToday();
    void placeSidePanel();

    AppServices& m_appServices;
    db::ProjectTask m_task;
    QLabel* m_heading;
    QLabel* m_viewOnlyNote;
    // The captions of the status, assignees, description, checklist and priority, in that order.
    QList<QLabel*> m_captions;
    QLineEdit* m_title;
    QPlainTextEdit* m_description;
    QLabel* m_info;
    QWidget* m_statusRow;
    QList<QToolButton*> m_priorityChips;
    AssigneeField* m_assignees;
    QWidget* m_checklist;
    QWidget* m_sidePanel;
    QWidget* m_form;
    QWidget* m_body;
    QPushButton* m_save;
    QToolButton* m_today;
    QToolButton* m_copyId;
    QToolButton* m_close;
    qint64 m_priority;
    bool m_done;
    QList<qint64> m_assigneeIds;
    QStringList m_assigneeNames;
    std::optional<QString> m_selected;
    QStringList m_shownStates;
    bool m_saving = false;
    bool m_readOnly = false;
    bool m_wide = false;
};

// Opens the editor over parent's window; completes when it has closed.
QFuture<void> showEditProjectTaskDialog(QWidget* parent, AppServices& appServices,
                                        const db::ProjectTask& task);
// The editor opened last, while it is open; for tests.
ProjectTaskEditor* openProjectTaskEditor();

} // namespace tavrik::ui
