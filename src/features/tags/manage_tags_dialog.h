/*
 * Declares a dialog that pairs a tag controller with the widgets showing its tags, plus a free
 * function that returns such a dialog. The accessors hand out the controller and widgets
 * themselves, so a caller can drive the dialog from outside.
 */
#pragma once

#include "features/tags/manage_tags_controller.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tavrik::ui {

class Localization;

// The tag manager: every tag with its rename and delete buttons, and "New tag".
class ManageTagsDialog final : public QDialog {
    Q_OBJECT
public:
    ManageTagsDialog(ManageTagsController::Services services, Localization& localization, QWidget* parent);

    // Dereferences the pointer without a check, so m_controller must be set before the first call.
    ManageTagsController& controller() const { return *m_controller; }
    QLabel* emptyText() const { return m_empty; }
    QPushButton* newTagButton() const { return m_newTag; }
    // The names shown, "#" included, in order.
    QStringList shownNames() const;
    QToolButton* renameButton(int row) const;
    QToolButton* deleteButton(int row) const;

private:
    void refresh();
    void askNew();
    void askRename(const db::Tag& tag);

    // Held by reference, so the Localization must outlive the dialog.
    Localization& m_localization;
    ManageTagsController* m_controller;
    QLabel* m_title;
    QToolButton* m_close;
    QLabel* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    QPushButton* m_newTag;
};

ManageTagsDialog* showManageTagsDialog(QWidget* parent, ManageTagsController::Services services,
                                       Localization& localization);

} // namespace tavrik::ui
