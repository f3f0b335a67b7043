#include "features/home/card_header.h"

#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tavrik::ui {

namespace {

constexpr int dotSize = 8;
constexpr int dotGap = 8;

} // namespace

CardHeader::CardHeader(QWidget* parent)
    : QWidget(parent)
    , m_title(new BidiText({}, this))
    , m_meta(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Room for the dot, which box layouts keep at the leading end in either direction; no spacing is
    // added next to a spacer.
    row->addSpacing(dotSize + dotGap);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setMaxLines(1);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    // The title gives way to the kind and the day: cut to the room left, it never widens the card past
    // its pane, whatever it showed before.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_meta->setTextFormat(Qt::PlainText);
    m_meta->setObjectName(QStringLiteral("cardMeta"));
    QFont small = m_meta->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_meta->setFont(small);
    row->addWidget(m_title, 1);
    row->addWidget(m_meta);
}

void CardHeader::setContent(const QString& color, const QString& title, const QString& kind,
                            const QString& day)
{
    m_color = color;
    m_title->setText(title);
    m_meta->setText(kind + QStringLiteral(" · ") + day);
    QPalette palette = m_meta->palette();
    palette.setColor(QPalette::WindowText, AppColors::neutral500());
    m_meta->setPalette(palette);
    update();
}

QString CardHeader::title() const
{
    return m_title->text();
}

QString CardHeader::meta() const
{
    return m_meta->text();
}

QFont CardHeader::metaFont() const
{
    return m_meta->font();
}

void CardHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::fromHex(m_color));
    const int x = layoutDirection() == Qt::RightToLeft ? width() - dotSize : 0;
    painter.drawEllipse(QRectF(x, (height() - dotSize) / 2.0, dotSize, dotSize));
}

} // namespace tavrik::ui
