/*
 * Supplies the self-drawn and self-placing widgets of the list pages. Their setters store a value
 * and then at once repaint, recolour or reposition, and the event handlers repeat that work when
 * the palette, style, size or direction changes. The scroll area does no placing itself but passes
 * its resizes on through a callback.
 */
#include "features/lists/list_page_parts.h"

#include "core/theme/app_colors.h"
#include "core/theme/keyboard_focus.h"
#include "features/shared/list_icons.h"
#include "features/shared/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace tavrik::ui {

namespace {

constexpr int floatingMargin = 16;

} // namespace

ListColorDot::ListColorDot(int diameter, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(diameter, diameter);
}

void ListColorDot::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ListColorDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(rect());
}

ListIconButton::ListIconButton(const char* shape, QWidget* parent)
    : QToolButton(parent)
    , m_shape(shape)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(22, 22));
    tint();
}

void ListIconButton::setShape(const char* shape)
{
    // Only the pointer is kept, and tint reads it again on later palette changes, so the shape
    // text must live as long as the button.
    m_shape = shape;
    tint();
}

void ListIconButton::changeEvent(QEvent* event)
{
    // The icon is drawn in a fixed colour, so it would keep the old text colour after a theme
    // change if it were not made anew here.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        tint();
    QToolButton::changeEvent(event);
}

void ListIconButton::tint()
{
    setIcon(shapeIcon(m_shape, palette().color(QPalette::WindowText), 22));
}

ListAddButton::ListAddButton(QWidget* parent)
    : QToolButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setProperty(accentFilledProperty, true);
    // The button is placed by hand and not by a layout, so it takes its size from the hint already
    // here.
    resize(sizeHint());
}

void ListAddButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& c = AppColors::current();
    painter.setPen(Qt::NoPen);
    // Replaces the style's own drawing entirely, so the hover state has to be shown here by the
    // darker accent.
    painter.setBrush(underMouse() ? c.accent700 : c.accent);
    painter.drawRoundedRect(rect(), 16, 16);
    constexpr int glyph = 24;
    // Centres the glyph: at 56 pixels wide it starts at (56 - 24) / 2 = 16. The pixel ratio is
    // passed on to keep it sharp on scaled screens.
    painter.drawPixmap((width() - glyph) / 2, (height() - glyph) / 2,
                       shapePixmap(listIcons::add, Qt::white, glyph, devicePixelRatioF()));
}

void ListBodyHost::setFloating(QWidget* button)
{
    // The button is neither reparented nor owned here. It should be a child of this host, since
    // place() gives it coordinates within the host, and it must not be deleted while the host
    // still places it.
    m_button = button;
    place();
}

void ListBodyHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void ListBodyHost::changeEvent(QEvent* event)
{
    // A switch between left-to-right and right-to-left moves the button to the other side without
    // any resize, so it needs its own trigger.
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}

void ListBodyHost::place()
{
    if (!m_button)
        return;
    const QSize size = m_button->sizeHint();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a host of 400 by 600 a 56 pixel button lands at x = 400 - 56 - 16 = 328 and y = 528;
    // right to left, x is 16.
    const int x = rtl ? floatingMargin : width() - size.width() - floatingMargin;
    m_button->setGeometry(x, height() - size.height() - floatingMargin, size.width(), size.height());
    // Widgets added to the host after the button would otherwise lie over it.
    m_button->raise();
}

ListEmptyScroll::ListEmptyScroll(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("emptyScroll"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The column only just overflows when the add row is there; the wheel still scrolls it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ListEmptyScroll::resizeEvent(QResizeEvent* event)
{
    // The base class adjusts its content first, so the callback sees the new sizes. The callback
    // may be empty, and it is called for changes of width as well as height.
    QScrollArea::resizeEvent(event);
    if (onViewportResized)
        onViewportResized();
}

} // namespace tavrik::ui
