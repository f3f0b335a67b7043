/*
 * Declares the page that joins the search input, the filter chips and the result list around one
 * controller that it owns. The public getters hand out the page's own parts without passing
 * ownership. The private methods divide into those that build widgets during construction and
 * those that refresh them after a signal or a change event.
 */
#pragma once

#include "features/search/search_index.h"
#include "features/tasks/task_row_hooks.h"

#include <QWidget>

#include <map>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class EmptyState;
class FilterChip;
class SearchController;
class SearchResultsView;

// The page of the route "/search": the search input as its title, the filter chips, the count and the
// results, which follow the store while the page is open.
class SearchScreen final : public QWidget {
    Q_OBJECT
public:
    SearchScreen(AppServices& appServices, TaskRowHooks hooks, QWidget* parent = nullptr);
    // Defined in the source file, because SearchController is incomplete in this header.
    ~SearchScreen() override;

    SearchController& controller() const { return *m_controller; }
    QLineEdit* input() const { return m_input; }
    QAction* clearAction() const { return m_clear; }
    // at throws for a kind without a chip; makeFilterBar adds tasks, notes and projects.
    FilterChip* kindChip(SearchKind kind) const { return m_kindChips.at(kind); }
    FilterChip* doneChip() const { return m_doneChip; }
    FilterChip* priorityChip() const { return m_priorityChip; }
    FilterChip* listChip() const { return m_listChip; }
    FilterChip* typeChip() const { return m_typeChip; }
    FilterChip* tagChip() const { return m_tagChip; }
    QLabel* countLabel() const { return m_count; }
    EmptyState* emptyState() const { return m_empty; }
    SearchResultsView* resultsView() const { return m_results; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeBar();
    QWidget* makeFilterBar();
    // fill runs each time the menu opens, so what it captures must live as long as the chip.
    FilterChip* addMenuChip(QWidget* row, const QString& name, std::function<void(QMenu*)> fill);
    using Choices = std::vector<std::pair<QString, QString>>;
    void fillMenu(QMenu* menu, const Choices& items, const QString& current,
                  std::function<void(const QString&)> choose);
    void refreshChips();
    void refreshResults();
    void retranslate();
    void restyle();

    AppServices& m_appServices;
    std::unique_ptr<SearchController> m_controller;
    // Qt's parent chain deletes these widgets; the plain pointers do not own them.
    QLineEdit* m_input = nullptr;
    QAction* m_clear = nullptr;
    std::map<SearchKind, FilterChip*> m_kindChips;
    FilterChip* m_doneChip = nullptr;
    FilterChip* m_priorityChip = nullptr;
    FilterChip* m_listChip = nullptr;
    FilterChip* m_typeChip = nullptr;
    FilterChip* m_tagChip = nullptr;
    QLabel* m_count = nullptr;
    QStackedWidget* m_body = nullptr;
    EmptyState* m_empty = nullptr;
    SearchResultsView* m_results = nullptr;
    // Set at the first showing, so that the input takes the focus once.
    bool m_focused = false;
};

} // namespace tavrik::ui
