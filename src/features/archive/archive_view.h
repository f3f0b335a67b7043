#pragma once

#include <QListView>

namespace tavrik::ui {

class ArchiveController;
class ArchiveDelegate;
class ArchiveModel;

// The archive's rows. A click or Enter on a list or note card opens it; its "Restore" button puts it
// back. A change of the store keeps the current card and the scroll position.
class ArchiveView final : public QListView {
    Q_OBJECT
public:
    explicit ArchiveView(ArchiveController& controller, QWidget* parent = nullptr);

    ArchiveModel& archiveModel() const { return *m_model; }
    // The "Restore" button of that row, in viewport coordinates; empty for other rows.
    QRect restoreRect(int row) const;

protected:
    // The cards keep the width of every page's body and stand centred on a wider window.
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The same "Restore" for the keyboard, which cannot reach the painted button.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showRows();
    void open(int row);
    void restore(int row);

    ArchiveController& m_controller;
    ArchiveModel* m_model;
    ArchiveDelegate* m_delegate;
};

} // namespace tavrik::ui
