#include "features/shared/empty_state.h"

#include "core/theme/app_colors.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace tavrik::ui {

namespace {
constexpr int gap = 14;
constexpr int sideSpace = 24;
} // namespace

EmptyState::EmptyState(const QString& message, const QString& asset, QWidget* parent)
    : QWidget(parent)
    , m_asset(asset)
    , m_message(new QLabel(message, this))
{
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(
        QStringLiteral("font-size: 12.5px; color: %1;").arg(AppColors::neutral500().name()));
}

int EmptyState::illustrationSize(int availableHeight)
{
    return std::clamp(int(availableHeight * 0.45), 0, 220);
}

void EmptyState::setMessage(const QString& message)
{
    m_message->setText(message);
    place();
}

void EmptyState::resizeEvent(QResizeEvent*)
{
    place();
}

void EmptyState::place()
{
    const int textWidth = std::max(0, width() - 2 * sideSpace);
    const int textHeight = m_message->heightForWidth(textWidth);
    const int art = showsIllustration() ? illustrationSize(height()) + gap : 0;
    const int top = std::max(0, (height() - art - textHeight) / 2);
    m_message->setGeometry(sideSpace, top + art, textWidth, textHeight);
    update();
}

void EmptyState::paintEvent(QPaintEvent*)
{
    if (!showsIllustration())
        return;
    QSvgRenderer renderer(m_asset);
    if (!renderer.isValid())
        return;
    const int size = illustrationSize(height());
    const QRect target((width() - size) / 2, m_message->y() - gap - size, size, size);
    // Drawn in the accent colour: the shapes give the alpha, the palette gives the colour.
    QImage image(target.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter art(&image);
        renderer.render(&art);
        art.setCompositionMode(QPainter::CompositionMode_SourceIn);
        art.fillRect(image.rect(), AppColors::current().accent);
    }
    QPainter painter(this);
    painter.setOpacity(AppColors::isDark() ? 0.85 : 1.0);
    painter.drawImage(target, image);
}

} // namespace tavrik::ui
