/*
 * Offers a fixed palette as round swatches in a bottom sheet and returns the pick through a
 * future. Each swatch paints itself from its hex colour and a ring opacity that an animation moves
 * between 0 and 1. In the sheet, a click stores the swatch's colour in a shared slot and closes
 * the sheet; the closed signal then publishes the slot, which is still empty after a dismissal.
 */
#include "features/shared/color_picker.h"

#include "core/theme/app_colors.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/flow_layout.h"
#include "l10n/gen/app_localizations.h"

#include <QLabel>
#include <QPainter>
#include <QPromise>
#include <QVBoxLayout>

namespace tavrik::ui {

const QStringList& pickerColors()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList colors{
        QStringLiteral("#3563e9"), QStringLiteral("#7c5cf0"), QStringLiteral("#1fa06b"),
        QStringLiteral("#e39a17"), QStringLiteral("#e0447c"), QStringLiteral("#e9683f"),
        QStringLiteral("#0ea5a4"), QStringLiteral("#8b5e34"), QStringLiteral("#64748b"),
        QStringLiteral("#14161d"),
    };
    return colors;
}

// The ring opacity starts at its final value, so a swatch that is created selected shows its mark
// at once, without a fade.
ColorSwatchButton::ColorSwatchButton(const QString& hex, bool selected, const QString& accessibleName,
                                     QWidget* parent)
    : QAbstractButton(parent)
    , m_hex(hex)
    , m_selected(selected)
    , m_ringOpacity(selected ? 1.0 : 0.0)
{
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(accessibleName);
    setToolTip(hex);
    m_ring.setDuration(150);
    connect(&m_ring, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_ringOpacity = value.toDouble();
        update();
    });
}

void ColorSwatchButton::setHex(const QString& hex)
{
    m_hex = hex;
    setToolTip(hex);
    update();
}

// m_selected changes at once, while the painted mark follows the animation. The fade starts from
// the current opacity, so a reversal halfway does not jump: deselecting at 0.4 fades from 0.4 to
// 0. Setting the same state again leaves a running fade alone.
void ColorSwatchButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_ring.stop();
    m_ring.setStartValue(m_ringOpacity);
    m_ring.setEndValue(selected ? 1.0 : 0.0);
    m_ring.start();
}

void ColorSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 2.5 ring pen, so the ring drawn on this outline is not clipped at the widget's
    // edge.
    const QRectF circle = QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::fromHex(m_hex));
    painter.drawEllipse(circle);
    if (m_ringOpacity > 0) {
        QColor ring = AppColors::current().text;
        ring.setAlphaF(m_ringOpacity);
        painter.setPen(QPen(ring, 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
        QColor check(Qt::white);
        check.setAlphaF(m_ringOpacity);
        QPen tick(check, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(tick);
        const QPointF c = circle.center();
        // Offsets from the centre: in the 40 by 40 widget the tick runs from (14, 20) through (18,
        // 24) to (26, 16).
        const QPointF points[] = {c + QPointF(-6, 0), c + QPointF(-2, 4), c + QPointF(6, -4)};
        painter.drawPolyline(points, 3);
    }
}

QFuture<std::optional<QString>> pickColor(QWidget* parent, const AppLocalizations& l10n,
                                          const QString& current)
{
    // Shared with the closed handler, which outlives this call and finishes the future.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto chosen = std::make_shared<std::optional<QString>>();

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 8, 20, 20);
    layout->setSpacing(14);
    auto* title = new QLabel(l10n.colourTitle(), content);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700;"));
    layout->addWidget(title);
    auto* swatches = new QWidget(content);
    auto* flow = new FlowLayout(swatches, 0, 12, 12);
    layout->addWidget(swatches);

    auto* sheet = new BottomSheet(parent, content);
    for (const QString& hex : pickerColors()) {
        // Only the current colour is lowered, because the palette is already in lower case. A
        // colour outside the palette leaves every swatch unmarked.
        auto* swatch = new ColorSwatchButton(hex, hex == current.toLower(), l10n.colourSwatch(hex), swatches);
        flow->addWidget(swatch);
        // Clicking the swatch that is already marked also gives its colour, so that result differs
        // from a dismissal.
        QObject::connect(swatch, &QAbstractButton::clicked, sheet, [sheet, chosen, hex] {
            *chosen = hex;
            sheet->closeSheet();
        });
    }
    QObject::connect(sheet, &BottomSheet::closed, sheet, [promise, chosen] {
        promise->addResult(*chosen);
        promise->finish();
    });
    sheet->open();
    return promise->future();
}

} // namespace tavrik::ui
