/*
 * Builds the title bar of a page that can be closed with a back button. makeBackBar creates the
 * styled bar, its row and the button, and makeScreenBar appends a title to that same row, so
 * widgets a caller adds to the returned row come after it.
 */
#include "features/shared/screen_bar.h"

#include "core/l10n/localization.h"
#include "features/shared/master_detail.h"
#include "features/shared/shell_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tavrik::ui {

BackBar makeBackBar(QWidget* page)
{
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    auto* back = new ShellIconButton(QStringLiteral(":/assets/icons/back.svg"), bar, true);
    back->setObjectName(QStringLiteral("backButton"));
    QObject::connect(back, &QToolButton::clicked, page, [page] { closeDetail(page); });
    row->addWidget(back);
    return {bar, row, back};
}

ScreenBar makeScreenBar(QWidget* page)
{
    const BackBar bar = makeBackBar(page);
    auto* title = new QLabel(bar.bar);
    title->setObjectName(QStringLiteral("titleBarTitle"));
    title->setTextFormat(Qt::PlainText);
    // The stretch gives the title the spare width, which pushes later widgets to the end edge.
    bar.row->addWidget(title, 1);
    return {bar.bar, bar.row, bar.back, title};
}

void followBackToolTip(QToolButton* back, Localization& localization)
{
    // The button is the context object, so the connection ends with it.
    QObject::connect(&localization, &Localization::changed, back,
                     [back, &localization] { back->setToolTip(localization.l10n().back()); });
    back->setToolTip(localization.l10n().back());
}

} // namespace tavrik::ui
