/*
 * Centres an illustration with a message below it, by hand rather than with a layout. Both a
 * resize and a new message lead to place(), because the message's wrapped height and the
 * illustration's size together decide where the block starts.
 */
#include "features/shared/empty_state.h"

#include "core/theme/themed_look.h"
#include "features/shared/animated_svg.h"
#include "features/shared/themed_illustration.h"

#include <QLabel>

#include <algorithm>

namespace tavrik::ui {

namespace {
constexpr int emptyStateGap = 14;
constexpr int sideSpace = 24;
} // namespace

EmptyState::EmptyState(const QString& message, const QString& asset, QWidget* parent)
    : QWidget(parent)
    , m_art(themedIllustration(asset, QSize(220, 220), this))
    , m_message(new QLabel(message, this))
{
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    setThemedStyleSheet(m_message, [](const AppPalette& colors) {
        return QStringLiteral("font-size: 12.5px; color: %1;").arg(colors.neutral500.name());
    });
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

// For a widget 300 by 400 and a message 20 high, the illustration is 180 and the block 180 + 14 +
// 20 = 214, so it starts at 93 and the message at 287. When the illustration is hidden, neither
// its size nor the gap counts. The top stops at 0, so content that is too tall runs over at the
// bottom.
void EmptyState::place()
{
    const int textWidth = std::max(0, width() - 2 * sideSpace);
    const int textHeight = m_message->heightForWidth(textWidth);
    const int size = illustrationSize(height());
    const int art = showsIllustration() ? size + emptyStateGap : 0;
    const int top = std::max(0, (height() - art - textHeight) / 2);
    m_message->setGeometry(sideSpace, top + art, textWidth, textHeight);
    m_art->setVisible(showsIllustration());
    m_art->setGeometry((width() - size) / 2, top, size, size);
}

} // namespace tavrik::ui
