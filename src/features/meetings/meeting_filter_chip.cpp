/*
 * Paints a filter button from its label, active flag and optional colour. setState() stores the
 * three and asks for a new layout and a repaint; sizeHint() and paintEvent() then use the same
 * constants and the same font, so the space reserved matches what is drawn. A change to a gap or
 * padding has to be made in both.
 */
#include "features/meetings/meeting_filter_chip.h"

#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "features/meetings/meeting_icons.h"
#include "features/shared/icons.h"

#include <QPainter>

#include <algorithm>

namespace tavrik::ui {

namespace {

constexpr int iconExtent = 14;
constexpr int filterArrowSize = 18;
constexpr int maxLabelWidth = 180;
constexpr int filterPadding = 10;
constexpr int filterGap = 6;
constexpr int chipHeight = 32;

QFont labelFont(QFont font)
{
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

// Keeps the pointer itself, so the shape string must outlive the chip.
MeetingFilterChip::MeetingFilterChip(const char* iconShape, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconShape(iconShape)
{
    setObjectName(QStringLiteral("meetingFilterChip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MeetingFilterChip::setState(const QString& label, bool active, const std::optional<QColor>& colour)
{
    m_label = label;
    m_active = active;
    m_colour = colour;
    setAccessibleName(label);
    // The width depends on the label, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

QSize MeetingFilterChip::sizeHint() const
{
    const QFontMetrics metrics(labelFont(font()));
    // A little slack: advances are rounded, and a label that just fits must not lose its end.
    const int text = std::min(metrics.horizontalAdvance(m_label) + 4, maxLabelWidth);
    // The fixed parts add up to 10 + 14 + 6 + 2 + 18 + 5 = 55: a label 60 pixels wide gives 64
    // with the slack and a chip of 119, and the cap of 180 limits the hint to 235.
    return {filterPadding + iconExtent + filterGap + text + 2 + filterArrowSize + filterPadding / 2,
            chipHeight};
}

QColor MeetingFilterChip::contentColour() const
{
    return m_active ? m_colour.value_or(AppColors::current().accent) : AppColors::neutral700();
}

void MeetingFilterChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor content = contentColour();
    // The half-pixel inset centres the 1-pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_active) {
        QColor fill = content;
        fill.setAlphaF(0.12);
        painter.setBrush(fill);
        painter.setPen(QPen(content, 1));
    } else {
        QColor border = AppColors::neutral400();
        border.setAlphaF(0.7);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(border, 1));
    }
    painter.drawRoundedRect(box, 10, 10);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal dpr = devicePixelRatioF();
    // Laid out from the leading edge, then mirrored in right-to-left layouts.
    const auto place = [&](int x, int w) { return rtl ? width() - x - w : x; };
    // In a chip 119 wide the icon at 10 lands at 119 - 10 - 14 = 95 when mirrored.
    int x = filterPadding;
    painter.drawPixmap(place(x, iconExtent), (chipHeight - iconExtent) / 2,
                       shapePixmap(m_iconShape, content, iconExtent, dpr));
    x += iconExtent + filterGap;
    const QFont font = labelFont(this->font());
    const QFontMetrics metrics(font);
    // Reverses the sum in sizeHint(): 119 - 55 leaves 64 for the text. The floor of 0 covers a
    // chip squeezed below its fixed parts.
    const int textWidth = std::max(0, width() - x - 2 - filterArrowSize - filterPadding / 2);
    const QString shown = metrics.elidedText(m_label, Qt::ElideRight, std::min(textWidth, maxLabelWidth));
    painter.setFont(font);
    painter.setPen(content);
    const QRect textBox(place(x, textWidth), 0, textWidth, chipHeight);
    painter.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
    x += textWidth + 2;
    painter.drawPixmap(place(x, filterArrowSize), (chipHeight - filterArrowSize) / 2,
                       shapePixmap(meeting_icons::dropDown, content, filterArrowSize, dpr));
}

} // namespace tavrik::ui
