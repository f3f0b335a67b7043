/*
 * Draws a small rounded label with an icon that tells who shared something and in which role, as a
 * widget or straight onto a given painter. When room is short, the owner's name is the part that
 * gives way. Measuring, cutting and painting go through the same helpers, so the size hints,
 * shownText() and paintChip() agree on the text. New share data, another font and a change of
 * language each make the layout ask for the size again.
 */
#include "features/sharing/shared_chip.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "features/people/people_shapes.h"
#include "features/shared/icons.h"
#include "l10n/gen/app_localizations.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace tavrik::ui {

namespace {

// The gap kept before the chip on its leading side.
constexpr int sharedChipLeadingGap = 6;
// Start is the icon's side and end the text's side; the two change places in a right-to-left
// layout.
constexpr int sharedChipStartPadding = 6;
constexpr int sharedChipEndPadding = 8;
constexpr int sharedChipIconSize = 13;
constexpr int sharedChipIconGap = 4;
constexpr int sharedChipVerticalPadding = 2;
// Everything of a chip's width but its text.
constexpr int sharedChipFrameWidth = sharedChipLeadingGap + sharedChipStartPadding + sharedChipIconSize +
                                     sharedChipIconGap + sharedChipEndPadding;

// No glyph is narrower than a pixel, and no chip is wider than a screen: a longer name from another
// account is cut before it is measured.
constexpr qsizetype sharedChipOwnerLimit = 1024;

// Any role but viewer reads as editor, an empty one too.
QString sharedChipRoleLabel(const AppLocalizations& l10n, const QString& role)
{
    return role == u"viewer" ? l10n.homeRoleViewer() : l10n.homeRoleEditor();
}

// Returns the whole text if it fits, and otherwise shortens only the owner's name, so the role
// stays readable. If the width is 100 and the text around the name takes 60, the name gets 40.
QString sharedChipTextWithin(const QFontMetrics& metrics, const AppLocalizations& l10n, const QString& owner,
                             const QString& role, int width)
{
    const QString roleLabel = sharedChipRoleLabel(l10n, role);
    const QString whole = l10n.homeSharedBy(owner.left(sharedChipOwnerLimit), roleLabel);
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    const int room = width - metrics.horizontalAdvance(l10n.homeSharedBy(QString(), roleLabel));
    // At a pixel or more per glyph, 41 characters do not fit into 40 pixels: the one extra
    // character makes elidedText() see that the name is too long and add its ellipsis. A negative
    // room counts as 0.
    QString cut = metrics.elidedText(owner.left(std::max(0, room) + 1), Qt::ElideRight, std::max(0, room));
    // With no room even for that, a lone ellipsis stands for the owner, and the text may be wider
    // than asked.
    if (cut.isEmpty())
        cut = QString(QChar(0x2026));
    return l10n.homeSharedBy(cut, roleLabel);
}

// Width of the chip before any eliding: 37 pixels of frame plus the text.
int wholeSharedChipWidth(const QFontMetrics& metrics, const AppLocalizations& l10n, const QString& owner,
                         const QString& role)
{
    return sharedChipFrameWidth + metrics.horizontalAdvance(l10n.homeSharedBy(
                                      owner.left(sharedChipOwnerLimit), sharedChipRoleLabel(l10n, role)));
}

} // namespace

SharedChip::SharedChip(Localization& localization, QWidget* parent)
    : QWidget(parent)
    , m_localization(localization)
{
    setObjectName(QStringLiteral("sharedChip"));
    // Maximum lets a layout shrink the chip from sizeHint() towards minimumSizeHint(), but not
    // stretch it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setMaximumWidth(maxWidth);
    // Another language changes the width of the text as well as its words, so both layout and
    // picture are renewed.
    connect(&localization, &Localization::changed, this, [this] {
        updateGeometry();
        update();
    });
}

bool SharedChip::shownFor(const std::optional<QString>& sharedRole)
{
    return sharedRole == QStringLiteral("editor") || sharedRole == QStringLiteral("viewer");
}

// Sets size and weight and keeps the rest of base, so chips look alike whatever the size of the
// text around them.
QFont SharedChip::chipFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

int SharedChip::chipHeight(const QFont& base)
{
    return QFontMetrics(chipFont(base)).height() + 2 * sharedChipVerticalPadding;
}

void SharedChip::setShare(const QString& ownerName, const QString& role)
{
    m_owner = ownerName;
    m_role = role;
    updateGeometry();
    update();
}

QString SharedChip::text() const
{
    const AppLocalizations& l10n = m_localization.l10n();
    return l10n.homeSharedBy(m_owner, sharedChipRoleLabel(l10n, m_role));
}

QString SharedChip::shownText() const
{
    return textWithin(font(), m_localization.l10n(), m_owner, m_role, width());
}

// Here width covers the whole chip, leading gap included: 137 leaves 100 for the text after the
// frame's 37, if neither maxWidth nor the whole chip is smaller. When the whole chip is the
// smallest, what remains is exactly the text's own width, and it comes back uncut.
QString SharedChip::textWithin(const QFont& base, const AppLocalizations& l10n, const QString& ownerName,
                               const QString& role, int width)
{
    const QFontMetrics metrics(chipFont(base));
    return sharedChipTextWithin(
        metrics, l10n, ownerName, role,
        std::min({width, maxWidth, wholeSharedChipWidth(metrics, l10n, ownerName, role)}) -
            sharedChipFrameWidth);
}

// Unlike in textWithin(), width is for the text alone and the metrics are used as given.
QString SharedChip::shareText(const QFontMetrics& metrics, const AppLocalizations& l10n,
                              const QString& ownerName, const QString& role, int width)
{
    return sharedChipTextWithin(metrics, l10n, ownerName, role, width);
}

QSize SharedChip::sizeHint() const
{
    const QFontMetrics metrics(chipFont(font()));
    return {std::min(maxWidth, wholeSharedChipWidth(metrics, m_localization.l10n(), m_owner, m_role)),
            chipHeight(font())};
}

// Measured with an ellipsis in place of the name, so the role still fits at the least width.
QSize SharedChip::minimumSizeHint() const
{
    const QFontMetrics metrics(chipFont(font()));
    return {wholeSharedChipWidth(metrics, m_localization.l10n(), QString(QChar(0x2026)), m_role),
            chipHeight(font())};
}

// The place includes the leading gap, and the chip takes only the width it needs, from the leading
// edge. A chip 137 wide in a place from 0 to 200 has a body of 131, which starts at 6 from left to
// right and at 200 - 6 - 131 = 63 from right to left.
void SharedChip::paintChip(QPainter& painter, const QRect& place, const QFont& base,
                           const AppLocalizations& l10n, const QString& ownerName, const QString& role,
                           Qt::LayoutDirection direction)
{
    const QFont font = chipFont(base);
    const QFontMetrics metrics(font);
    // Has to be the same minimum as in textWithin(), or the body would not match the text cut for
    // it.
    const int width =
        std::min({place.width(), maxWidth, wholeSharedChipWidth(metrics, l10n, ownerName, role)});
    const QString text = textWithin(base, l10n, ownerName, role, width);
    const bool rtl = direction == Qt::RightToLeft;
    const int height = std::min(place.height(), chipHeight(base));
    const int top = place.top() + (place.height() - height) / 2;
    const int bodyWidth = width - sharedChipLeadingGap;
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 to get its edge.
    const QRect body(rtl ? place.right() + 1 - sharedChipLeadingGap - bodyWidth
                         : place.left() + sharedChipLeadingGap,
                     top, bodyWidth, height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::current().accent100);
    painter.drawRoundedRect(QRectF(body), 8, 8);
    const QColor ink = AppColors::accent700();
    const QRect icon(rtl ? body.right() + 1 - sharedChipStartPadding - sharedChipIconSize
                         : body.left() + sharedChipStartPadding,
                     body.center().y() - sharedChipIconSize / 2, sharedChipIconSize, sharedChipIconSize);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(icon, shapePixmap(role == u"viewer" ? peopleShape::eye : peopleShape::people, ink,
                                         sharedChipIconSize, dpr));
    // What padding, icon and gap leave of the body: 131 - 6 - 13 - 4 - 8 = 100, the same room that
    // textWithin() cuts the text for.
    const QRect textRect =
        rtl ? QRect(body.left() + sharedChipEndPadding, body.top(),
                    icon.left() - sharedChipIconGap - body.left() - sharedChipEndPadding, body.height())
            : QRect(icon.right() + 1 + sharedChipIconGap, body.top(),
                    body.right() + 1 - sharedChipEndPadding - icon.right() - 1 - sharedChipIconGap,
                    body.height());
    painter.setFont(font);
    painter.setPen(ink);
    painter.setLayoutDirection(direction);
    // AlignAbsolute keeps left and right as written. Without it Qt would swap them under the
    // right-to-left direction set above and push a short text away from the icon.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                     text);
    painter.restore();
}

void SharedChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintChip(painter, rect(), font(), m_localization.l10n(), m_owner, m_role, layoutDirection());
}

void SharedChip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The size hints are measured with the widget's font, so a new font makes them stale.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

} // namespace tavrik::ui
