/*
 * Shows one task as a text label next to marks painted by hand. setTask keeps a copy of the task,
 * and the painting, the label's style and the tapped signal all read that copy. The layout places
 * an empty widget where the marks belong, and paintEvent draws at its geometry. A tap only emits
 * the signal: the tick changes when setTask brings a task with another state.
 */
#include "overlay/overlay_task_row.h"

#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tavrik::overlay {

namespace {

constexpr int barWidth = 3;
constexpr int barHeight = 18;
constexpr int boxSize = 16;
constexpr int gap = 10;

} // namespace

OverlayTaskRow::OverlayTaskRow(QWidget* parent)
    : QWidget(parent)
    , m_marks(new QWidget(this))
    , m_title(new ui::BidiText(QString(), this))
{
    setObjectName(QStringLiteral("overlayTaskRow"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(gap);
    // The colour bar and the tick box are painted by the row into this room.
    m_marks->setFixedSize(barWidth + gap + boxSize, barHeight);
    // The marks and the title let the mouse through, so presses on them reach the row itself.
    m_marks->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->setObjectName(QStringLiteral("overlayTaskTitle"));
    m_title->setMaxLines(2);
    m_title->setWordWrap(true);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_marks, 0, Qt::AlignTop);
    row->addWidget(m_title, 1);
}

void OverlayTaskRow::setTask(const db::Task& task)
{
    // Has to be compared before m_task is overwritten, or no difference would ever be found.
    const bool restyled = task.done != m_task.done || task.color != m_task.color;
    m_task = task;
    m_title->setText(task.title);
    // A new row has no style sheet yet, so its first task is styled even when it equals the
    // default one in these fields.
    if (restyled || m_title->styleSheet().isEmpty())
        restyle();
    update();
}

void OverlayTaskRow::setDividerAbove(bool divider)
{
    if (divider == m_dividerAbove)
        return;
    m_dividerAbove = divider;
    update();
}

void OverlayTaskRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Until the first setTask there is no style to renew, and setTask will apply one in the
    // colours current then.
    if (event->type() == QEvent::PaletteChange && !m_title->styleSheet().isEmpty())
        restyle();
}

void OverlayTaskRow::restyle()
{
    const ui::AppPalette& colors = ui::AppColors::current();
    const QString style = m_task.done
                              ? QStringLiteral("font-size: 12.5px; color: %1; text-decoration: line-through;")
                                    .arg(colors.neutral400.name())
                              : QStringLiteral("font-size: 12.5px; color: %1;").arg(colors.text.name());
    // Setting a style sheet makes Qt style the label again, so an unchanged one is left alone.
    if (style != m_title->styleSheet())
        m_title->setStyleSheet(style);
}

void OverlayTaskRow::paintEvent(QPaintEvent*)
{
    const ui::AppPalette& colors = ui::AppColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_dividerAbove)
        painter.fillRect(QRect(0, 0, width(), 1), colors.divider);

    const QRect marks = m_marks->geometry();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The bar stands at the start side, the box after it.
    const QRect bar(rtl ? marks.right() - barWidth + 1 : marks.left(), marks.top(), barWidth, barHeight);
    painter.fillRect(bar, ui::AppColors::fromHex(m_task.color));
    // QRect's right() is the last pixel inside, hence the + 1. The room is 3 + 10 + 16 = 29 px
    // wide; from x 14 it ends at 42, so left to right the bar starts at 14 and the box at 27, and
    // right to left the bar starts at 40 and the box at 14.
    const int boxLeft = rtl ? marks.left() : marks.right() - boxSize + 1;
    // The 1.5 px pen is centred on the outline, so an inset of 0.75 on each side keeps the stroke
    // within the 16 px box.
    const QRectF box(boxLeft + 0.75, marks.top() + (barHeight - boxSize) / 2.0 + 0.75, boxSize - 1.5,
                     boxSize - 1.5);
    painter.setPen(QPen(m_task.done ? colors.accent : colors.neutral400, 1.5));
    painter.setBrush(m_task.done ? QBrush(colors.accent) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, 5, 5);
    if (m_task.done) {
        // A white 12 px check.
        const QPointF origin = box.center() - QPointF(6, 6);
        QPainterPath check;
        check.moveTo(origin + QPointF(2.5, 6.5));
        check.lineTo(origin + QPointF(5, 9));
        check.lineTo(origin + QPointF(9.5, 3.5));
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    }
}

void OverlayTaskRow::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the release comes here too.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void OverlayTaskRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The row that took the press also gets a release made outside it, so dragging off the row
    // before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped(m_task);
}

} // namespace tavrik::overlay
