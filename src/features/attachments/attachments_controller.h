#pragma once

#include "features/attachments/attachments_provider.h"

#include <QObject>
#include <QStringList>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// What the attachment bar does, without widgets: the live list, the uploads of picked files one after
// another, typed links and deletions. Messages for the user come out of message().
class AttachmentsController final : public QObject {
    Q_OBJECT
public:
    AttachmentsController(AppServices& appServices, std::optional<QString> taskId,
                          std::optional<QString> noteId, QObject* parent = nullptr);
    ~AttachmentsController() override;

    const AttachmentList& attachments() const;
    bool isBusy() const { return m_busy; }

    // Uploads the files in their order, then records each as a media item and an attachment. Files (not
    // images) over 25 MB and anything that is not a regular file (a folder, a device, a pipe) are skipped
    // with a message; the first failure ends the run with a message.
    void attachFiles(const QStringList& paths, bool images);
    // Stores a typed link; a blank answer adds nothing.
    void addLink(const QString& text);
    void remove(const db::Attachment& attachment);

    // For the uploads of a pick, which may outlive the bar.
    void setBusy(bool busy);
    void showMessage(const QString& text) { emit message(text); }

signals:
    void attachmentsChanged();
    void busyChanged(bool busy);
    void message(const QString& text);

private:
    AppServices& m_appServices;
    std::optional<QString> m_taskId;
    std::optional<QString> m_noteId;
    std::unique_ptr<StreamProvider<AttachmentList>> m_list;
    bool m_busy = false;
};

} // namespace tavrik::ui
