#pragma once

#include "data/db/gen/tables.h"
#include "features/tasks/task_row_layout.h"

#include <QListView>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class SearchController;
class SearchResultDelegate;
class SearchResultsModel;

// The scrolled result rows. A click or Enter opens the row's item; a click on a task's check box ticks
// it; its more button, the context menu key or a right click opens a task's actions. A new set of results
// from the store keeps the current row and the scroll position; a new query starts at the top.
class SearchResultsView final : public QListView {
    Q_OBJECT
public:
    SearchResultsView(AppServices& appServices, SearchController& controller, QWidget* parent = nullptr);

    SearchResultsModel& resultsModel() const { return *m_model; }
    // Where the parts of that task's row sit, in viewport coordinates; empty for rows that are not tasks.
    TaskRowGeometry taskGeometry(int row) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showResults(bool fromStore);
    void open(const QModelIndex& index);
    void tick(db::Task task);

    AppServices& m_appServices;
    SearchController& m_controller;
    SearchResultsModel* m_model;
    SearchResultDelegate* m_delegate;
};

} // namespace tavrik::ui
