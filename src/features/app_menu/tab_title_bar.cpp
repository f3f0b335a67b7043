/*
 * Lays out a tab's top bar as one row: the drawer button, a title that takes the spare width, and
 * the shared actions. The title label itself holds the text, and the margins are set again
 * whenever the layout direction changes.
 */
#include "features/app_menu/tab_title_bar.h"

#include "features/app_menu/app_menu.h"
#include "features/shared/shell_menu_button.h"
#include "providers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace tavrik::ui {

TabTitleBar::TabTitleBar(Providers& providers, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("titleBar"));
    // A plain QWidget subclass paints no style sheet background without this.
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    m_title->setObjectName(QStringLiteral("titleBarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    row->addWidget(new ShellMenuButton(providers.localizationProvider.read(), this));
    row->addWidget(m_title, 1);
    row->addWidget(tabBarActions(providers, this));
    // Needs the row above, since placeMargins() works on layout().
    placeMargins();
}

void TabTitleBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString TabTitleBar::title() const
{
    return m_title->text();
}

void TabTitleBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        placeMargins();
    QWidget::changeEvent(event);
}

// Layout margins do not follow the direction: the leading gap is kept at the leading end by hand.
void TabTitleBar::placeMargins()
{
    constexpr int leading = 8;
    constexpr int trailing = 4;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Left and right are 8 and 4 left to right, and 4 and 8 right to left.
    layout()->setContentsMargins(rtl ? trailing : leading, 6, rtl ? leading : trailing, 6);
}

} // namespace tavrik::ui
