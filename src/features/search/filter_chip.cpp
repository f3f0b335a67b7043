/*
 * Draws a filter chip with a style sheet and paints its drop-down arrow by hand. A change of the
 * active state, menu, palette or layout direction goes through restyle, which writes the whole
 * sheet again. The padding set there and the position used in paintEvent describe the same room
 * for the arrow, so they have to be changed together.
 */
#include "features/search/filter_chip.h"

#include "core/theme/app_colors.h"
#include "features/shared/button_text.h"
#include "features/shared/plain_tool_tip.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int arrowWidth = 8;
// The arrow's room at the chip's end: its width and the gaps on both sides.
constexpr int arrowRoom = 8 + arrowWidth + 10;

} // namespace

namespace tavrik::ui {

FilterChip::FilterChip(QWidget* parent)
    : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    restyle();
}

void FilterChip::setLabel(const QString& label)
{
    setText(buttonText(label));
    setToolTip(plainToolTip(label));
}

void FilterChip::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    restyle();
}

void FilterChip::setDropDown(QMenu* menu)
{
    // QToolButton does not take ownership of the menu, so the caller keeps it alive. The restyle
    // below is needed because having a menu widens the padding at the chip's end from 12 to 26.
    setMenu(menu);
    setPopupMode(QToolButton::InstantPopup);
    restyle();
}

void FilterChip::changeEvent(QEvent* event)
{
    // Setting a style sheet can itself change the palette; without the flag that event would start
    // another restyle from inside the first.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange) &&
        !m_restyling)
        restyle();
    QToolButton::changeEvent(event);
}

void FilterChip::restyle()
{
    m_restyling = true;
    const AppPalette& palette = AppColors::current();
    const QString background = m_active ? palette.accent100.name() : QStringLiteral("transparent");
    const QString text = m_active ? palette.accent700.name() : palette.text.name();
    const QString border = m_active ? palette.accent100.name() : palette.divider.name();
    // A style sheet's padding keeps its sides in a right-to-left layout, so the arrow's room is put on
    // the side the arrow is drawn.
    const int end = menu() ? arrowRoom : 12;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The padding runs top, right, bottom, left. With a menu the right side gets 26 and the left
    // 12, and the other way round in a right-to-left layout. The sheet hides the style's own menu
    // indicator, leaving just the painted arrow.
    setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: 14px; padding: 4px %4px 4px %5px; min-height: 20px; }"
                                 " QToolButton::menu-indicator { image: none; width: 0; }")
                      .arg(background, text, border)
                      .arg(rtl ? 12 : end)
                      .arg(rtl ? end : 12));
    m_restyling = false;
}

void FilterChip::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!menu())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = AppColors::current();
    painter.setPen(QPen(m_active ? palette.accent700 : palette.neutral500, 1.6, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    // In a chip 100 wide and 30 high the arrow runs from x 82 to 90, or from 10 to 18 when
    // mirrored, and from y 13 down to 17.
    const qreal x = layoutDirection() == Qt::RightToLeft ? 10 : width() - 10 - arrowWidth;
    const qreal y = height() / 2.0 - arrowWidth / 4.0;
    QPainterPath arrow;
    arrow.moveTo(x, y);
    arrow.lineTo(x + arrowWidth / 2.0, y + arrowWidth / 2.0);
    arrow.lineTo(x + arrowWidth, y);
    painter.drawPath(arrow);
}

} // namespace tavrik::ui
