/*
 * Shows one checklist item as a box, a title and a delete button, and turns clicks and keys into
 * signals that carry the row's own copy of the item. Nothing here changes or stores the item: the
 * row only asks. The box and the strike-through follow when setItem brings in an item that
 * differs, and later signals then carry that new copy.
 */
#include "features/task_editor/sub_task_row.h"

#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "features/shared/icons.h"
#include "features/task_editor/editor_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace tavrik::ui {

SubTaskRow::SubTaskRow(const db::SubTask& item, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_box(new QLabel(this))
    , m_title(new BidiText(item.title, this))
    , m_delete(new QToolButton(this))
{
    setObjectName(QStringLiteral("subTaskRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 0, 2);
    layout->setSpacing(8);
    layout->addWidget(m_box);
    m_title->setWordWrap(true);
    layout->addWidget(m_title, 1);
    m_delete->setObjectName(QStringLiteral("deleteSubTask"));
    m_delete->setAutoRaise(true);
    m_delete->setIcon(makeIcon(Icon::close, AppColors::neutral500(), 14));
    layout->addWidget(m_delete);
    connect(m_delete, &QToolButton::clicked, this, [this] { emit deleteRequested(m_item); });
    paintState();
}

void SubTaskRow::setItem(const db::SubTask& item)
{
    // An equal item returns early, so a refresh with unchanged data rebuilds neither the pixmap
    // nor the style sheet.
    if (item == m_item)
        return;
    m_item = item;
    m_title->setText(item.title);
    paintState();
}

QString SubTaskRow::title() const
{
    return m_item.title;
}

void SubTaskRow::setDeleteLabel(const QString& label)
{
    m_delete->setToolTip(label);
    m_delete->setAccessibleName(label);
}

void SubTaskRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the row does nothing, so a press can be called off by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit toggleRequested(m_item);
    QWidget::mouseReleaseEvent(event);
}

void SubTaskRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit toggleRequested(m_item);
        // Returning without the base class leaves the event accepted, so Return does not travel on
        // to a parent such as a dialog.
        return;
    }
    QWidget::keyPressEvent(event);
}

void SubTaskRow::paintState()
{
    const QColor boxColour = m_item.done ? AppColors::accent700() : AppColors::neutral400();
    m_box->setPixmap(editorPixmap(m_item.done ? EditorIcon::boxTicked : EditorIcon::box, boxColour, 20,
                                  devicePixelRatioF()));
    // The empty sheet clears the strike-through when a ticked item is opened again.
    m_title->setStyleSheet(
        m_item.done
            ? QStringLiteral("color: %1; text-decoration: line-through;").arg(AppColors::neutral400().name())
            : QString());
}

} // namespace tavrik::ui
