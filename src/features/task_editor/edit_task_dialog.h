#pragma once

#include "features/task_editor/side_panel_maker.h"

#include <QDialog>
#include <QFuture>

class QLabel;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class TaskEditor;

// The task editor as a modal dialog, with "Copy task ID", "Open as a full page" and "Close" in its title
// row. Only Save writes; every other way out drops the unsaved fields.
class EditTaskDialog final : public QDialog {
    Q_OBJECT
public:
    EditTaskDialog(AppServices& appServices, const QString& taskId, SidePanelMaker sidePanel,
                   QWidget* parent);

    TaskEditor* editor() const { return m_editor; }
    QToolButton* copyIdButton() const { return m_copyId; }
    QToolButton* fullPageButton() const { return m_fullPage; }
    QToolButton* closeButton() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copyId();
    void openFullPage();
    void retranslate();
    // Wide from a window of 760 on: at most 940 wide, else 440; never taller than 92% of the window.
    void fitToWindow();

    AppServices& m_appServices;
    QString m_taskId;
    QLabel* m_title;
    QToolButton* m_copyId;
    QToolButton* m_fullPage;
    QToolButton* m_close;
    TaskEditor* m_editor;
};

// Shows the editor of the task over parent's window; completes when the dialog is closed.
QFuture<void> showEditTaskDialog(QWidget* parent, AppServices& appServices, const QString& taskId,
                                 SidePanelMaker sidePanel);

} // namespace tavrik::ui
