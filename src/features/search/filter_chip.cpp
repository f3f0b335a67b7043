#include "features/search/filter_chip.h"

#include "core/theme/app_colors.h"
#include "features/shared/button_text.h"
#include "features/shared/plain_tool_tip.h"

#include <QEvent>

namespace tavrik::ui {

FilterChip::FilterChip(QWidget* parent)
    : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    restyle();
}

void FilterChip::setLabel(const QString& label)
{
    setText(buttonText(label));
    setToolTip(plainToolTip(label));
}

void FilterChip::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    restyle();
}

void FilterChip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange && !m_restyling)
        restyle();
    QToolButton::changeEvent(event);
}

void FilterChip::restyle()
{
    m_restyling = true;
    const AppPalette& palette = AppColors::current();
    const QString background = m_active ? palette.accent100.name() : QStringLiteral("transparent");
    const QString text = m_active ? palette.accent700.name() : palette.text.name();
    const QString border = m_active ? palette.accent100.name() : palette.divider.name();
    setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: 14px; padding: 4px 12px; min-height: 20px; }"
                                 " QToolButton::menu-indicator { image: none; width: 0; }")
                      .arg(background, text, border));
    m_restyling = false;
}

} // namespace tavrik::ui
