/*
 * Declares the bar that shows and edits the attachments of a task or note. It keeps its own
 * controller and redraws the chips from that controller's signals. The file dialog is passed in as
 * a function, so the bar can run with another picker.
 */
#pragma once

#include "data/db/gen/tables.h"
#include "features/attachments/attachment_files.h"

#include <QString>
#include <QWidget>

#include <optional>

class QMenu;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class AttachmentChip;
class AttachmentsController;
class ProgressCircle;

// The attachment chips of one task or one note, with the Attach menu that adds links, images and files.
class AttachmentsBar final : public QWidget {
    Q_OBJECT
public:
    AttachmentsBar(AppServices& appServices, std::optional<QString> taskId, std::optional<QString> noteId,
                   QWidget* parent = nullptr);
    // With a stand-in for the file dialog.
    AttachmentsBar(AppServices& appServices, std::optional<QString> taskId, std::optional<QString> noteId,
                   AttachmentFilePicker pickFiles, QWidget* parent = nullptr);
    ~AttachmentsBar() override;

    AttachmentsController& controller() const { return *m_controller; }
    // The list is a copy, but the chips belong to the bar and can be deleted at the next change of
    // the attachments, so the pointers should not be kept.
    QList<AttachmentChip*> chips() const { return m_chips; }
    QToolButton* attachButton() const { return m_attach; }
    QMenu* attachMenu() const { return m_menu; }
    ProgressCircle* spinner() const { return m_spinner; }

private:
    void pick(bool images);
    void addLink();
    void open(const db::Attachment& attachment);
    void snack(const QString& text);
    void showAttachments();
    void showBusy(bool busy);

    AppServices& m_appServices;
    AttachmentFilePicker m_pickFiles;
    // A child of the bar, like the widgets below, so Qt deletes them all with it.
    AttachmentsController* m_controller;
    // In the order of the controller's attachments; replaced as a whole by showAttachments.
    QList<AttachmentChip*> m_chips;
    QToolButton* m_attach;
    QMenu* m_menu;
    ProgressCircle* m_spinner;
};

} // namespace tavrik::ui
