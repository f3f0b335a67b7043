/*
 * Paints a rounded accent-coloured button with an icon and a semi-bold label, mirrored for
 * right-to-left layouts. Size and painting share the same constants and font weight, so the label
 * fits the hinted width.
 */
#include "features/projects/extended_fab.h"

#include "core/theme/app_colors.h"
#include "core/theme/keyboard_focus.h"
#include "features/shared/icons.h"

#include <QPainter>

namespace tavrik::ui {

namespace {

constexpr int fabHeight = 48;
constexpr int glyph = 20;
constexpr int fabInset = 16;
constexpr int fabGap = 8;

} // namespace

// The shape pointer is stored, not copied, so what it points to must outlive the button.
ExtendedFab::ExtendedFab(const char* shape, QWidget* parent)
    : QAbstractButton(parent)
    , m_shape(shape)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setProperty(accentFilledProperty, true);
}

// Measures with the weight that paintEvent uses; the plain font could come out too narrow. A label
// 80 wide gives 32 + 20 + 8 + 80 = 140.
QSize ExtendedFab::sizeHint() const
{
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    return {fabInset * 2 + glyph + fabGap + QFontMetrics(bold).horizontalAdvance(text()), fabHeight};
}

void ExtendedFab::enterEvent(QEnterEvent* event)
{
    // paintEvent picks the fill from underMouse(), so crossing the edge must trigger a repaint.
    update();
    QAbstractButton::enterEvent(event);
}

void ExtendedFab::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void ExtendedFab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& c = AppColors::current();
    painter.setPen(Qt::NoPen);
    painter.setBrush(underMouse() ? c.accent700 : c.accent);
    painter.drawRoundedRect(rect(), 16, 16);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Mirrored by hand: at width 140 the right-to-left icon starts at 140 - 16 - 20 = 104 and the
    // label fills 16 to 96.
    const int iconX = rtl ? width() - fabInset - glyph : fabInset;
    painter.drawPixmap(iconX, (height() - glyph) / 2,
                       shapePixmap(m_shape, Qt::white, glyph, devicePixelRatioF()));
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    painter.setFont(bold);
    painter.setPen(Qt::white);
    const QRect label =
        rtl ? QRect(fabInset, 0, width() - 2 * fabInset - glyph - fabGap, height())
            : QRect(fabInset + glyph + fabGap, 0, width() - 2 * fabInset - glyph - fabGap, height());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                     text());
}

} // namespace tavrik::ui
