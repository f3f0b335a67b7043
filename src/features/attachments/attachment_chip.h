#pragma once

#include "data/db/gen/tables.h"

#include <QFrame>

#include <functional>

class QLabel;
class QToolButton;

namespace tavrik::ui {

// One attachment: a kind icon, the title (or address) on one line within 180 pixels, and a delete
// mark. A click anywhere but the mark opens it.
class AttachmentChip final : public QFrame {
public:
    AttachmentChip(const db::Attachment& attachment, const QString& deleteLabel, std::function<void()> onOpen,
                   std::function<void()> onDelete, QWidget* parent = nullptr);

    void setAttachment(const db::Attachment& attachment);
    const db::Attachment& attachment() const { return m_attachment; }
    QLabel* label() const { return m_label; }
    QToolButton* deleteButton() const { return m_delete; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    db::Attachment m_attachment;
    std::function<void()> m_onOpen;
    QLabel* m_icon;
    QLabel* m_label;
    QToolButton* m_delete;
};

} // namespace tavrik::ui
