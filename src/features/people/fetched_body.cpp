/*
 * Builds the stack of pages that a fetched screen switches between, and does the switching;
 * callers reach the pages through the returned struct, whose pointers are borrowed, since the
 * stack owns the widgets added to it.
 */
#include "features/people/fetched_body.h"

#include "core/theme/app_colors.h"
#include "features/shared/async_view.h"

#include <QLabel>
#include <QListView>
#include <QStackedWidget>

namespace tavrik::ui {

FetchedBody makeFetchedBody(const QString& name, QAbstractItemModel* model, QWidget* parent)
{
    auto* pages = new QStackedWidget(parent);
    // Must stay the first page: showLoading picks it by index 0, as the struct holds no pointer to
    // it.
    pages->addWidget(new BusyPage(32));

    auto* error = new QLabel;
    error->setObjectName(name + QStringLiteral("Error"));
    // Plain text, so that angle brackets in a failure message are shown and not read as markup.
    error->setTextFormat(Qt::PlainText);
    error->setWordWrap(true);
    error->setAlignment(Qt::AlignCenter);
    error->setContentsMargins(24, 24, 24, 24);
    error->setStyleSheet(QStringLiteral("color: %1;").arg(errorRed.name()));
    pages->addWidget(error);

    auto* list = new QListView;
    list->setObjectName(name + QStringLiteral("List"));
    list->setModel(model);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pages->addWidget(list);
    return {pages, error, list};
}

void FetchedBody::showLoading() const
{
    pages->setCurrentIndex(0);
}

void FetchedBody::showError(const QString& text) const
{
    error->setText(text);
    pages->setCurrentWidget(error);
}

void FetchedBody::showList() const
{
    pages->setCurrentWidget(list);
}

} // namespace tavrik::ui
