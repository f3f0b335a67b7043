/*
 * Builds the chip of one attachment and tells its two kinds of click apart. The delete button gets
 * onDelete directly through its clicked signal, while onOpen is kept and called when the left
 * button is released on the rest of the frame. setAttachment fills in the icon and text, both at
 * construction and when AttachmentsBar reuses the chip for newer data of the same attachment.
 */
#include "features/attachments/attachment_chip.h"

#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/attachments/attachment_icons.h"
#include "features/attachments/attachment_rules.h"
#include "features/shared/icons.h"
#include "features/shared/plain_tool_tip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace tavrik::ui {

namespace {

constexpr int labelWidth = 180;
constexpr int iconSize = 16;

} // namespace

AttachmentChip::AttachmentChip(const db::Attachment& attachment, const QString& deleteLabel,
                               std::function<void()> onOpen, std::function<void()> onDelete, QWidget* parent)
    : QFrame(parent)
    , m_onOpen(std::move(onOpen))
    , m_icon(new QLabel(this))
    , m_label(new QLabel(this))
    , m_delete(new QToolButton(this))
{
    setObjectName(QStringLiteral("attachmentChip"));
    setCursor(Qt::PointingHandCursor);
    setThemedStyleSheet(this, [](const AppPalette& colors) {
        return QStringLiteral("#attachmentChip { border: 1px solid %1; border-radius: 8px; }")
            .arg(colors.neutral400.name());
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 4, 3);
    row->setSpacing(6);
    row->addWidget(m_icon);
    // Titles and addresses are shown as written; by default a QLabel would render text that looks
    // like markup.
    m_label->setTextFormat(Qt::PlainText);
    row->addWidget(m_label);
    m_delete->setIcon(makeIcon(Icon::close, AppColors::neutral500(), 14));
    m_delete->setAutoRaise(true);
    m_delete->setToolTip(deleteLabel);
    m_delete->setAccessibleName(deleteLabel);
    // Without its own cursor the button would take over the chip's pointing hand.
    m_delete->setCursor(Qt::ArrowCursor);
    connect(m_delete, &QToolButton::clicked, this, std::move(onDelete));
    row->addWidget(m_delete);
    setAttachment(attachment);
}

void AttachmentChip::setAttachment(const db::Attachment& attachment)
{
    m_attachment = attachment;
    m_icon->setPixmap(
        makeAttachmentIcon(attachmentKindIcon(attachment.kind), AppColors::neutral700(), iconSize)
            .pixmap(iconSize, iconSize));
    const QString text = chipLabel(attachment);
    // Only the shown text is shortened; the tool tip below keeps the whole of it.
    m_label->setText(m_label->fontMetrics().elidedText(text, Qt::ElideRight, labelWidth));
    // The direction follows the text itself and not the interface around it.
    m_label->setLayoutDirection(directionOf(text));
    m_label->setAlignment(directionOf(text) == Qt::RightToLeft ? Qt::AlignRight | Qt::AlignVCenter
                                                               : Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setToolTip(plainToolTip(text));
}

void AttachmentChip::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press, even when the pointer has been
    // dragged off it, so the position is checked: letting go outside the chip cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onOpen)
        m_onOpen();
    QFrame::mouseReleaseEvent(event);
}

} // namespace tavrik::ui
