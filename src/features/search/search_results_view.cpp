/*
 * Shows the search results as a list and turns mouse and keyboard input into calls on the
 * controller. New results arrive by signal and go through showResults into the model; input goes
 * the other way, from a row to its item, then to the controller or a detail page. The model's task
 * pointers are not kept past the next results, so ticks and task menus work on a copy.
 */
#include "features/search/search_results_view.h"

#include "core/app_services.h"
#include "features/search/search_controller.h"
#include "features/search/search_result_delegate.h"
#include "features/search/search_results_model.h"
#include "features/shared/master_detail.h"
#include "features/shared/row_list.h"
#include "features/shared/priority_flag.h"
#include "features/tasks/undo_bar.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

namespace tavrik::ui {

SearchResultsView::SearchResultsView(AppServices& appServices, SearchController& controller, QWidget* parent)
    : QListView(parent)
    , m_appServices(appServices)
    , m_controller(controller)
    , m_model(new SearchResultsModel(this))
    , m_delegate(new SearchResultDelegate(controller, this))
{
    setUpRowList(this, QStringLiteral("searchResults"), m_model, m_delegate);
    connect(&controller, &SearchController::resultsChanged, this, &SearchResultsView::showResults);
    connect(&controller, &SearchController::playButtonsChanged, viewport(), qOverload<>(&QWidget::update));
    // Fills the list with what the controller holds already; there is no earlier place to keep,
    // hence false.
    showResults(false);
}

void SearchResultsView::showResults(bool fromStore)
{
    using RowKind = SearchResultsModel::RowKind;
    // The item is remembered by kind and id, since its row number can differ in the new results.
    std::optional<std::pair<RowKind, QString>> current;
    if (const auto* row = m_model->rowAt(currentIndex().row()))
        current = std::make_pair(row->kind, currentIndex().data(SearchResultsModel::ItemIdRole).toString());
    const int scrolled = verticalScrollBar()->value();

    m_model->setResults(m_controller.results(), m_controller.l10n());
    if (!fromStore)
        return;
    // Lay the rows out now, so that the old scroll position is inside the new range.
    doItemsLayout();
    if (current) {
        const int row = m_model->rowOf(current->first, current->second);
        if (row >= 0)
            selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
    }
    // Set last, because making a row current can scroll the list to it.
    verticalScrollBar()->setValue(scrolled);
}

TaskRowGeometry SearchResultsView::taskGeometry(int row) const
{
    const db::Task* task = m_model->taskAt(row);
    if (!task)
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // visualRect is in viewport coordinates, as is the mouse position that taskRowPartAt gets, so
    // the two compare without conversion.
    option.rect = visualRect(m_model->index(row));
    return m_delegate->taskGeometry(option, m_controller.taskRow(*task));
}

// A heading matches none of the three lookups, so opening it does nothing.
void SearchResultsView::open(const QModelIndex& index)
{
    if (const db::Task* task = m_model->taskAt(index.row()))
        m_controller.tapTask(*task);
    else if (const db::Note* note = m_model->noteAt(index.row()))
        openDetail(this, QStringLiteral("note"), note->id);
    else if (const db::Project* project = m_model->projectAt(index.row()))
        openDetail(this, QStringLiteral("project"), project->id);
}

void SearchResultsView::tick(db::Task task)
{
    // The row's task goes away with the next results, so the call keeps its own copy.
    m_controller.checkTask(task, this, [this](const QString& message, std::function<void()> undo) {
        showUndo(this, m_controller.l10n(), message, std::move(undo), &m_appServices.timers());
    });
}

void SearchResultsView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class first finishes its own work on the click, such as the selection state, before
    // an action here can replace the rows.
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    if (const db::Task* task = m_model->taskAt(index.row())) {
        // Copied before the controller is called, and kept by the priority menu, whose choice
        // comes after this method has returned.
        const db::Task chosen = *task;
        const QPoint at = event->position().toPoint();
        switch (taskRowPartAt(taskGeometry(index.row()), m_controller.taskRow(chosen), at)) {
        case TaskRowPart::checkBox:
            tick(chosen);
            return;
        case TaskRowPart::moreButton:
            m_controller.taskActions(chosen);
            return;
        case TaskRowPart::carryBadge:
            m_controller.carryBadge(chosen);
            return;
        case TaskRowPart::playButton:
            m_controller.togglePlay(chosen);
            return;
        case TaskRowPart::priorityFlag: {
            QMenu* menu = PriorityFlag::menu(
                this, m_controller.l10n(), int(chosen.priority),
                [this, chosen](int priority) { m_controller.setPriority(chosen, priority); });
            menu->popup(viewport()->mapToGlobal(at));
            return;
        }
        default:
            break;
        }
    }
    // Reached for notes, projects, headings and the parts of a task's row without an action of
    // their own.
    open(index);
}

void SearchResultsView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        open(currentIndex());
        return;
    }
    // Space ticks a task; on another row it goes on to the base class.
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        if (const db::Task* task = m_model->taskAt(currentIndex().row())) {
            tick(*task);
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void SearchResultsView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key does not point at a row, so it acts on the current one. Without a row the index
    // is invalid, its row is -1 and taskAt gives null.
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (const db::Task* task = m_model->taskAt(index.row())) {
        const db::Task chosen = *task;
        m_controller.taskActions(chosen);
    }
}

} // namespace tavrik::ui
