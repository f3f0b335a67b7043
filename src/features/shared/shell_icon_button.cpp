/*
 * Draws one-colour icons in a chosen colour. ShellIconButton takes that colour from its palette
 * and renders the icon at construction and again after each change that affects it, while
 * tintedQIcon does a single rendering for other callers.
 */
#include "features/shared/shell_icon_button.h"

#include "core/theme/tinted_icon.h"

#include <QEvent>
#include <QIcon>
#include <QImage>

namespace tavrik::ui {

namespace {

constexpr int iconPixels = 24;

} // namespace

QIcon tintedQIcon(const QString& iconPath, const QColor& color, qreal devicePixelRatio)
{
    return QIcon(tintedIcon(iconPath, color, iconPixels, devicePixelRatio));
}

ShellIconButton::ShellIconButton(QString iconPath, QWidget* parent, bool mirrored)
    : QToolButton(parent)
    , m_iconPath(std::move(iconPath))
    , m_mirrored(mirrored)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(22, 22));
    setFixedSize(40, 40);
    tint();
}

void ShellIconButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // The palette supplies the colour, and the layout direction decides whether a mirrored icon is
    // flipped.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::LayoutDirectionChange)
        tint();
}

void ShellIconButton::tint()
{
    QPixmap pixmap =
        tintedIcon(m_iconPath, palette().color(QPalette::WindowText), iconPixels, devicePixelRatioF());
    if (m_mirrored && layoutDirection() == Qt::RightToLeft) {
        QImage image = pixmap.toImage().mirrored(true, false);
        pixmap = QPixmap::fromImage(image);
        // The ratio is set again after the trip through QImage, so the flipped icon keeps its
        // logical size on dense screens.
        pixmap.setDevicePixelRatio(devicePixelRatioF());
    }
    setIcon(QIcon(pixmap));
}

} // namespace tavrik::ui
