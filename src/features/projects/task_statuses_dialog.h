#pragma once

#include "data/db/gen/tables.h"

#include <QDialog>
#include <QFuture>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// Edits a project's own task states: none for plain tick boxes, or two to eight names, the last meaning
// done. Nothing is written before "Save".
class TaskStatusesDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxStates = 8;

    TaskStatusesDialog(AppServices& appServices, const db::Project& project, QWidget* parent = nullptr);

    QList<QLineEdit*> nameFields() const { return m_names; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* backToSimpleButton() const { return m_back; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* simpleText() const { return m_simple; }
    QScrollArea* column() const { return m_scroll; }
    void removeAt(int index);
    void save();

private:
    void retranslate();
    void add();
    void backToSimple();
    void rebuild();
    void fitToColumn();

    AppServices& m_appServices;
    db::Project m_project;
    QList<QLineEdit*> m_names;
    QLabel* m_title;
    QLabel* m_explain;
    QLabel* m_simple;
    QScrollArea* m_scroll;
    QWidget* m_rowsBox;
    QVBoxLayout* m_rows;
    QPushButton* m_add;
    QPushButton* m_back;
    QPushButton* m_save;
    QPushButton* m_cancel;
    bool m_saving = false;
};

// Opens the dialog over context's window; completes when it has closed.
QFuture<void> showTaskStatusesDialog(QWidget* context, AppServices& appServices, const db::Project& project);
// The dialog opened last, while it is open; for tests.
TaskStatusesDialog* openTaskStatusesDialog();

} // namespace tavrik::ui
