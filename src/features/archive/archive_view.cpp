/*
 * Shows the archive's rows and turns mouse and keyboard input into opening or restoring an item.
 * Rows come from the controller into the model, and the delegate paints them and says where the
 * "Restore" button lies, as the button is painted and not a widget. Restoring goes to the
 * controller, and its rowsChanged signal leads back to showRows, which reloads everything. Rows
 * are addressed by number within one event and by id across a reload.
 */
#include "features/archive/archive_view.h"

#include "core/theme/themed_look.h"
#include "features/archive/archive_delegate.h"
#include "features/archive/archive_model.h"
#include "features/shared/master_detail.h"
#include "features/shared/page_width.h"
#include "features/shared/row_list.h"
#include "l10n/gen/app_localizations.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>

namespace tavrik::ui {

ArchiveView::ArchiveView(ArchiveController& controller, QWidget* parent)
    : QListView(parent)
    , m_controller(controller)
    , m_model(new ArchiveModel(this))
    , m_delegate(new ArchiveDelegate(controller, this))
{
    setUpRowList(this, QStringLiteral("archiveRows"), m_model, m_delegate);
    // The cards are drawn in the surface colour, so the page around them takes the background's.
    setThemedStyleSheet(this, [](const AppPalette& colors) {
        return QStringLiteral("QListView#archiveRows { background: %1; }").arg(colors.background.name());
    });
    connect(&controller, &ArchiveController::rowsChanged, this, &ArchiveView::showRows);
    showRows();
}

void ArchiveView::showRows()
{
    // The model reset drops the current index, so the card is remembered by its id; its row number
    // may differ in the new set.
    const QString current = currentIndex().data(ArchiveModel::ItemIdRole).toString();
    const int scrolled = verticalScrollBar()->value();
    m_model->setRows(m_controller.rows());
    // Lays the new rows out at once, so that the scroll bar has its new range before the old value
    // is put back; a stale range could clamp it.
    doItemsLayout();
    // With no current card the id is empty and rowOf gives -1, as it does for an item that has
    // left the archive; then no card is made current.
    if (const int row = m_model->rowOf(current); row >= 0)
        selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
    // Comes last because making a card current can scroll the view to it.
    verticalScrollBar()->setValue(scrolled);
}

void ArchiveView::resizeEvent(QResizeEvent* event)
{
    // Called for the viewport's resizes too, so the view's own width decides.
    const int side = std::max(0, (width() - pageBodyMaxWidth) / 2);
    // New margins resize the viewport, which calls this handler again; the comparison ends that
    // loop. A view 200 pixels wider than pageBodyMaxWidth gets 100 on each side, a narrower one
    // gets 0.
    if (viewportMargins() != QMargins(side, 0, side, 0))
        setViewportMargins(side, 0, side, 0);
    QListView::resizeEvent(event);
}

QRect ArchiveView::restoreRect(int row) const
{
    const ArchiveRow* found = m_model->rowAt(row);
    if (!found || !(found->list || found->note))
        return {};
    return m_delegate->restoreRect(visualRect(m_model->index(row)), font(), layoutDirection());
}

void ArchiveView::open(int row)
{
    const ArchiveRow* found = m_model->rowAt(row);
    if (found && found->list)
        openDetail(this, QStringLiteral("list"), found->list->id);
    else if (found && found->note)
        openDetail(this, QStringLiteral("note"), found->note->id);
}

void ArchiveView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const int row = indexAt(at).row();
    const ArchiveRow* found = m_model->rowAt(row);
    if (!found)
        return;
    // The button lies within its card, so it is tested first; otherwise a click on it would open
    // the card.
    if (restoreRect(row).contains(at)) {
        restore(row);
        return;
    }
    open(row);
}

// The menu may pass -1 here when its item has left the archive meanwhile; rowAt then gives null
// and nothing happens.
void ArchiveView::restore(int row)
{
    const ArchiveRow* found = m_model->rowAt(row);
    if (found && found->list)
        m_controller.restoreList(*found->list);
    else if (found && found->note)
        m_controller.restoreNote(*found->note);
}

void ArchiveView::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu asked for by the keyboard belongs to the current card, wherever the mouse pointer is.
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    // An empty rectangle doubles as the test for rows that cannot be restored: headings, day rows,
    // finished tasks and no row at all.
    if (restoreRect(index.row()).isEmpty())
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("archiveRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The rows may change while the menu is open; the item is found again by its id.
    const QString id = index.data(ArchiveModel::ItemIdRole).toString();
    menu->addAction(m_controller.l10n().archiveRestore(), this, [this, id] { restore(m_model->rowOf(id)); });
    menu->popup(event->reason() == QContextMenuEvent::Mouse
                    ? event->globalPos()
                    : viewport()->mapToGlobal(visualRect(index).center()));
}

void ArchiveView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        open(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace tavrik::ui
