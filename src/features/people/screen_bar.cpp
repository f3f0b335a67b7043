/*
 * Builds the title bar for a page and hands back its parts, so the caller can set the title and
 * append actions to the row.
 */
#include "features/people/screen_bar.h"

#include "features/shared/master_detail.h"
#include "features/shared/shell_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tavrik::ui {

ScreenBar makeScreenBar(QWidget* page)
{
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("titleBar"));
    // A plain QWidget paints no style sheet background without this.
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    auto* back = new ShellIconButton(QStringLiteral(":/assets/icons/back.svg"), bar, true);
    back->setObjectName(QStringLiteral("backButton"));
    QObject::connect(back, &QToolButton::clicked, page, [page] { closeDetail(page); });
    row->addWidget(back);
    auto* title = new QLabel(bar);
    title->setObjectName(QStringLiteral("titleBarTitle"));
    title->setTextFormat(Qt::PlainText);
    // The stretch gives the title all spare width, so widgets added later sit at the right edge.
    row->addWidget(title, 1);
    return {bar, row, back, title};
}

} // namespace tavrik::ui
