/*
 * Paints an on/off switch whose look depends on one number, m_position, from 0 for off to 1 for
 * on. A user's toggle runs through nextCheckState, which animates that number, while a state set
 * from code goes through checkStateSet, which jumps to the end. paintEvent derives both the track
 * colour and the thumb's place from it, so the two move together.
 */
#include "features/shared/switch_toggle.h"

#include "core/theme/app_colors.h"

#include <QPainter>

namespace tavrik::ui {

namespace {
constexpr int trackWidth = 36;
constexpr int trackHeight = 20;
constexpr int thumbInset = 3;
} // namespace

SwitchToggle::SwitchToggle(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_slide.setDuration(150);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toDouble();
        update();
    });
}

QSize SwitchToggle::sizeHint() const
{
    // The hint is 40 by 24, which leaves 2 pixels around the track; paintEvent centres it.
    return {trackWidth + 4, trackHeight + 4};
}

void SwitchToggle::checkStateSet()
{
    // Set from code (a value shown again): no slide, the switch simply shows it.
    m_slide.stop();
    m_position = isChecked() ? 1.0 : 0.0;
    update();
}

void SwitchToggle::nextCheckState()
{
    // Qt does not call checkStateSet for a setChecked made inside nextCheckState, so m_position
    // still holds the old place and the slide has somewhere to start from.
    setChecked(!isChecked());
    animateTo(isChecked());
}

bool SwitchToggle::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void SwitchToggle::animateTo(bool on)
{
    m_slide.stop();
    // Starting from the current position lets a toggle in mid-slide turn back without a jump: from
    // 0.6 it runs straight to 0.
    m_slide.setStartValue(m_position);
    m_slide.setEndValue(on ? 1.0 : 0.0);
    m_slide.start();
}

void SwitchToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& colors = AppColors::current();
    const QRectF track(QPointF((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0),
                       QSizeF(trackWidth, trackHeight));
    const bool enabled = isEnabled();

    QColor off = colors.isDark() ? colors.neutral700 : colors.neutral400;
    QColor on = colors.accent;
    if (!enabled) {
        off.setAlphaF(0.4);
        on.setAlphaF(0.4);
    }
    // Blends each channel in a straight line, alpha included; t = 0 gives a and t = 1 gives b.
    const auto mix = [](const QColor& a, const QColor& b, double t) {
        return QColor::fromRgbF(
            a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(off, on, m_position));
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);

    // The thumb is 20 - 6 = 14 wide and travels 36 - 6 - 14 = 16. From left to right the offset
    // runs from 0 (off) to 16 (on); from right to left it runs from 16 to 0.
    const double diameter = trackHeight - 2 * thumbInset;
    const double travel = trackWidth - 2 * thumbInset - diameter;
    const double offset =
        layoutDirection() == Qt::RightToLeft ? travel * (1.0 - m_position) : travel * m_position;
    const QRectF thumb(track.left() + thumbInset + offset, track.top() + thumbInset, diameter, diameter);
    painter.setBrush(enabled ? QColor(Qt::white) : QColor(255, 255, 255, 170));
    painter.drawEllipse(thumb);
}

} // namespace tavrik::ui
