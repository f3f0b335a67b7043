#include "features/appearance/accent_swatch.h"

#include "core/theme/app_colors.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace tavrik::ui {

namespace {

constexpr qreal ringWidth = 2.5;

} // namespace

AccentSwatch::AccentSwatch(QString name, QWidget* parent)
    : QAbstractButton(parent)
    , m_name(std::move(name))
{
    setCheckable(true);
    // Checking one unchecks the others, and assistive technology hears a radio button.
    setAutoExclusive(true);
    setFixedSize(boxSize, boxSize);
    setCursor(Qt::PointingHandCursor);
}

void AccentSwatch::paintEvent(QPaintEvent*)
{
    const AppPalette& current = AppColors::current();
    const AppAccent& accent = accentByName(m_name);
    const QRectF box = QRectF(rect()).adjusted(focusMargin, focusMargin, -focusMargin, -focusMargin);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colours of the theme now applied, not of the look being chosen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(current.isDark() ? accent.dark.accent : accent.light.accent);
    painter.drawEllipse(box.adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth));
    if (!isChecked())
        return;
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

void AccentSwatch::keyPressEvent(QKeyEvent* event)
{
    // The row moves the focus between its swatches; choosing stays with Space and Enter.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        event->ignore();
        return;
    default:
        break;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void AccentSwatch::focusInEvent(QFocusEvent* event)
{
    // The button would make every swatch a tab stop once the arrows took the focus off the checked one.
    QWidget::focusInEvent(event);
}

} // namespace tavrik::ui
