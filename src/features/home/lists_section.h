#pragma once

#include "features/home/lists_section_controller.h"
#include "features/tasks/task_row_hooks.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <map>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BarButton;
class CardFrame;
class EmptyState;
class RefreshButton;
class SearchField;
class SectionBar;

// The cards of the active space's other lists and notes under their section bar. On the home screen
// the bar also offers the search field, whose open state the owner keeps.
class ListsSection final : public QWidget {
    Q_OBJECT
public:
    // Without onToggleSearch (the lists screen) there is no search button.
    ListsSection(AppServices& appServices, TaskRowHooks hooks, bool onHome,
                 std::function<void()> onToggleSearch = {}, QWidget* parent = nullptr);

    void setSearchOpen(bool open);
    bool isSearchOpen() const { return m_searchOpen; }

    ListsSectionController& controller() { return *m_controller; }
    SectionBar* bar() const { return m_bar; }
    SearchField* searchField() const { return m_search; }
    BarButton* searchButton() const { return m_searchButton; }
    BarButton* voiceNoteButton() const { return m_voiceNote; }
    RefreshButton* refreshButton() const { return m_refresh; }
    // The cards shown, in order.
    QList<CardFrame*> cards() const;
    EmptyState* emptyState() const { return m_empty; }
    bool showsEmptyState() const;

private:
    void rebuild();
    void retranslate();

    // A card's view and the card it last showed.
    struct Shown {
        CardFrame* view = nullptr;
        ListsSectionController::Card card;
    };

    AppServices& m_appServices;
    TaskRowHooks m_hooks;
    bool m_onHome;
    bool m_searchOpen = false;
    ListsSectionController* m_controller;
    SectionBar* m_bar;
    BarButton* m_newNote;
    BarButton* m_voiceNote;
    BarButton* m_newList;
    BarButton* m_searchButton = nullptr;
    RefreshButton* m_refresh;
    SearchField* m_search;
    QStackedWidget* m_area;
    QScrollArea* m_scroll;
    QVBoxLayout* m_cardsLayout;
    EmptyState* m_empty;
    std::map<QString, Shown> m_cards;
    // The keys of the cards in the order shown.
    QStringList m_order;
    // The day the cards last told their days ("Today", "Yesterday") for.
    QDate m_day;
};

// Flips the owner's search flag; closing the search clears the query.
void toggleListsSearch(bool& searchOpen, AppServices& appServices);

} // namespace tavrik::ui
