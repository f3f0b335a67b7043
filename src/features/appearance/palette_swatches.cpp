#include "features/appearance/palette_swatches.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "features/appearance/palette_label.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace tavrik::ui {

namespace {

constexpr qreal ringWidth = 2.5;

int accentCount()
{
    return static_cast<int>(appAccents().size());
}

} // namespace

PaletteSwatches::PaletteSwatches(QString selected, std::function<void(const QString&)> onChoose,
                                 Localization& localization, QWidget* parent)
    : QWidget(parent)
    , m_selected(std::move(selected))
    , m_onChoose(std::move(onChoose))
    , m_localization(localization)
{
    setObjectName(QStringLiteral("paletteSwatches"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void PaletteSwatches::setSelected(const QString& name)
{
    m_selected = name;
    update();
}

int PaletteSwatches::perRow(int width) const
{
    return std::clamp((width + gap) / (swatchSize + gap), 1, accentCount());
}

QRect PaletteSwatches::swatchRect(int index) const
{
    const int columns = perRow(width());
    const int row = index / columns;
    const int rowCount = std::min(columns, accentCount() - row * columns);
    const int rowWidth = rowCount * swatchSize + (rowCount - 1) * gap;
    const int left = (width() - rowWidth) / 2;
    int column = index % columns;
    if (layoutDirection() == Qt::RightToLeft)
        column = rowCount - 1 - column;
    return QRect(left + column * (swatchSize + gap), row * (swatchSize + gap), swatchSize, swatchSize);
}

int PaletteSwatches::heightForWidth(int width) const
{
    const int rows = (accentCount() + perRow(width) - 1) / perRow(width);
    return rows * swatchSize + (rows - 1) * gap;
}

QSize PaletteSwatches::sizeHint() const
{
    const int count = accentCount();
    return QSize(count * swatchSize + (count - 1) * gap, swatchSize);
}

void PaletteSwatches::paintEvent(QPaintEvent*)
{
    const AppPalette& current = AppColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < accentCount(); ++i) {
        const AppAccent& accent = appAccents()[static_cast<std::size_t>(i)];
        const QRectF box = swatchRect(i);
        const bool selected = accent.name == m_selected;
        // The colours of the theme now applied, not of the look being chosen.
        painter.setPen(Qt::NoPen);
        painter.setBrush(current.isDark() ? accent.dark.accent : accent.light.accent);
        painter.drawEllipse(box.adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth));
        if (!selected)
            continue;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(current.text, ringWidth));
        painter.drawEllipse(box.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
        QPainterPath check;
        const QPointF c = box.center();
        check.moveTo(c + QPointF(-6, 0.5));
        check.lineTo(c + QPointF(-1.8, 4.5));
        check.lineTo(c + QPointF(6, -4));
        painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(check);
    }
}

int PaletteSwatches::indexAt(const QPoint& point) const
{
    for (int i = 0; i < accentCount(); ++i) {
        if (swatchRect(i).contains(point))
            return i;
    }
    return -1;
}

void PaletteSwatches::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    if (index >= 0 && m_onChoose)
        m_onChoose(appAccents()[static_cast<std::size_t>(index)].name);
}

bool PaletteSwatches::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = indexAt(help->pos());
        if (index >= 0)
            QToolTip::showText(
                help->globalPos(),
                paletteLabel(m_localization.l10n(), appAccents()[static_cast<std::size_t>(index)].name), this,
                swatchRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace tavrik::ui
