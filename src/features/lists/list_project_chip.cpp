/*
 * Paints a pill-shaped button that stands for one project and follows that project's provider.
 * Each change signal runs refresh(), which copies the name and colour into the button and decides
 * whether it is visible. Sizing and painting then work from those copies, and a click opens the
 * project's detail.
 */
#include "features/lists/list_project_chip.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "features/shared/list_icons.h"
#include "features/shared/icons.h"
#include "features/shared/master_detail.h"

#include <QPainter>

#include <algorithm>

namespace tavrik::ui {

namespace {

constexpr int chipIconSize = 14;
constexpr int fontSize = 11;
constexpr int gap = 4;
constexpr int padding = 6;

QFont chipFont(QFont font)
{
    font.setPixelSize(fontSize);
    return font;
}

} // namespace

ListProjectChip::ListProjectChip(AppServices& appServices, const QString& projectId, bool projectMain,
                                 QWidget* parent)
    : QAbstractButton(parent)
    , m_appServices(appServices)
    , m_projectId(projectId)
    , m_projectMain(projectMain)
{
    setObjectName(QStringLiteral("listProjectChip"));
    setCursor(Qt::PointingHandCursor);
    setFont(chipFont(font()));
    connect(&appServices.projectProvider(projectId), &ProviderNotifier::changed, this,
            &ListProjectChip::refresh);
    connect(this, &QAbstractButton::clicked, this,
            [this] { openDetail(this, QStringLiteral("project"), m_projectId); });
    refresh();
}

void ListProjectChip::refresh()
{
    const auto& value = m_appServices.projectProvider(m_projectId).value();
    // Three things must hold: the provider has data, the data holds a project, and the project is
    // not deleted. Otherwise the chip hides and keeps its last text and colour.
    const bool known = value.data && *value.data && !(*value.data)->deletedAt;
    if (known) {
        setText((*value.data)->name);
        // The chip paints its text itself; a name is no keyboard mnemonic.
        setShortcut({});
        m_color = AppColors::fromHex((*value.data)->color);
    }
    setVisible(known);
    updateGeometry();
    update();
}

QSize ListProjectChip::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // A name 50 pixels wide gives 6 + 14 + 4 + 50 + 6 = 80 pixels.
    return {padding + chipIconSize + gap + textWidth + padding,
            std::max(chipIconSize, fontMetrics().height()) + 8};
}

void ListProjectChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& c = AppColors::current();
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.fill);
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect inner = rect().adjusted(padding, 0, -padding, 0);
    // QRect::right() is left + width - 1, hence the + 1: in an 80-pixel chip laid out right to
    // left, inner ends at 73 and the icon covers 60 to 73.
    const QRect icon(rtl ? inner.right() - chipIconSize + 1 : inner.left(), (height() - chipIconSize) / 2,
                     chipIconSize, chipIconSize);
    painter.drawPixmap(icon, shapePixmap(m_projectMain ? listIcons::star : listIcons::folder, m_color,
                                         chipIconSize, devicePixelRatioF()));
    const QRect textRect =
        rtl ? inner.adjusted(0, 0, -(chipIconSize + gap), 0) : inner.adjusted(chipIconSize + gap, 0, 0, 0);
    painter.setPen(c.text);
    // In a chip narrower than its size hint the name ends in an ellipsis. AlignLeading follows the
    // layout direction, so the text starts next to the icon either way.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

} // namespace tavrik::ui
