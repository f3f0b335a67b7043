#pragma once

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QListView>

namespace tavrik::ui {

// A frameless list of drawn rows that scrolls by pixel and lights the row under the pointer, as the
// result pages show theirs.
inline void setUpRowList(QListView* view, const QString& objectName, QAbstractItemModel* model,
                         QAbstractItemDelegate* delegate)
{
    view->setObjectName(objectName);
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
}

} // namespace tavrik::ui
