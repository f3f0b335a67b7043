/*
 * Builds one swatch button per accent and arranges them in centred rows that wrap to the widget's
 * width. perRow is the shared source of the column count: place, heightForWidth and the Up and
 * Down keys use it, so the drawn grid, the reported height and the keyboard agree. A click only
 * passes the accent's name to the callback; m_selected changes through setSelected. Arrow keys
 * move focus without choosing anything.
 */
#include "features/appearance/palette_swatches.h"

#include "core/l10n/localization.h"
#include "core/theme/app_palette.h"
#include "features/appearance/accent_swatch.h"
#include "features/appearance/palette_label.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace tavrik::ui {

namespace {

constexpr int box = AccentSwatch::boxSize;
// Between the boxes, so that the circles stand the gap apart.
constexpr int boxGap = PaletteSwatches::gap - 2 * AccentSwatch::focusMargin;
static_assert(AccentSwatch::circleSize == PaletteSwatches::swatchSize);

int accentCount()
{
    return static_cast<int>(appAccents().size());
}

} // namespace

PaletteSwatches::PaletteSwatches(QString selected, std::function<void(const QString&)> onChoose,
                                 Localization& localization, QWidget* parent)
    : QWidget(parent)
    , m_onChoose(std::move(onChoose))
    , m_localization(localization)
{
    setObjectName(QStringLiteral("paletteSwatches"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    for (const AppAccent& accent : appAccents()) {
        auto* swatch = new AccentSwatch(accent.name, this);
        m_swatches.push_back(swatch);
        // The name is captured by value because the lambda outlives the loop variable.
        connect(swatch, &QAbstractButton::clicked, this, [this, name = accent.name] {
            if (m_onChoose)
                m_onChoose(name);
        });
    }
    // Both calls walk m_swatches, so they must come after the loop that fills it.
    setSelected(selected);
    name();
    connect(&localization, &Localization::changed, this, &PaletteSwatches::name);
}

void PaletteSwatches::setSelected(const QString& name)
{
    m_selected = name;
    const auto chosen = std::find_if(m_swatches.begin(), m_swatches.end(),
                                     [&](AccentSwatch* swatch) { return swatch->name() == name; });
    // An unknown name checks no swatch, yet the first one still becomes the tab stop; otherwise
    // Tab could not reach the row. m_swatches must not be empty here.
    AccentSwatch* tabStop = chosen != m_swatches.end() ? *chosen : m_swatches.front();
    for (AccentSwatch* swatch : m_swatches) {
        swatch->setChecked(swatch == tabStop && chosen != m_swatches.end());
        swatch->setFocusPolicy(swatch == tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void PaletteSwatches::name()
{
    for (AccentSwatch* swatch : m_swatches) {
        const QString label = paletteLabel(m_localization.l10n(), swatch->name());
        swatch->setToolTip(label);
        swatch->setAccessibleName(label);
    }
}

int PaletteSwatches::perRow(int width) const
{
    // n boxes need n * box + (n - 1) * boxGap pixels; adding one boxGap to the width turns that
    // into a plain division. The lower bound of 1 keeps callers from dividing by zero on a very
    // narrow widget.
    return std::clamp((width + boxGap) / (box + boxGap), 1, accentCount());
}

void PaletteSwatches::place()
{
    const int columns = perRow(width());
    for (int i = 0; i < accentCount(); ++i) {
        const int row = i / columns;
        // The last row may be short and is centred by its own count: seven accents in 4 columns
        // leave 7 - 4 = 3 for row 1. Right to left, its column 0 becomes 2.
        const int rowCount = std::min(columns, accentCount() - row * columns);
        const int rowWidth = rowCount * box + (rowCount - 1) * boxGap;
        const int left = (width() - rowWidth) / 2;
        int column = i % columns;
        if (layoutDirection() == Qt::RightToLeft)
            column = rowCount - 1 - column;
        swatch(i)->move(left + column * (box + boxGap), row * (box + boxGap));
    }
}

int PaletteSwatches::heightForWidth(int width) const
{
    // Division rounded up: seven accents at 4 per row give (7 + 3) / 4 = 2 rows.
    const int rows = (accentCount() + perRow(width) - 1) / perRow(width);
    return rows * box + (rows - 1) * boxGap;
}

QSize PaletteSwatches::sizeHint() const
{
    const int count = accentCount();
    return QSize(count * box + (count - 1) * boxGap, box);
}

void PaletteSwatches::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void PaletteSwatches::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A change of direction need not bring a resize, so the swatches are mirrored here.
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

void PaletteSwatches::keyPressEvent(QKeyEvent* event)
{
    const auto focused = std::find(m_swatches.begin(), m_swatches.end(), QApplication::focusWidget());
    if (focused == m_swatches.end()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int at = static_cast<int>(focused - m_swatches.begin());
    const int forward = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    const int columns = perRow(width());
    switch (event->key()) {
    case Qt::Key_Right:
        moveFocus(at + forward);
        break;
    case Qt::Key_Left:
        moveFocus(at - forward);
        break;
    case Qt::Key_Down:
        moveFocus(at + columns);
        break;
    case Qt::Key_Up:
        moveFocus(at - columns);
        break;
    case Qt::Key_Home:
        moveFocus(0);
        break;
    case Qt::Key_End:
        moveFocus(accentCount() - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PaletteSwatches::moveFocus(int index)
{
    // Steps past either end are dropped, not wrapped: with 4 columns, Down from index 5 asks for 9
    // of seven and the focus stays.
    if (index < 0 || index >= accentCount())
        return;
    // The keyboard moved the focus: its frame follows, as it does for Tab.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    swatch(index)->setFocus(Qt::OtherFocusReason);
}

} // namespace tavrik::ui
