#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class EmptyState;
class ExtendedFab;
class ProjectCardsView;
class ProjectsController;

// The projects of the active space as cards: pinned first, then the user's order set by dragging; a
// search in the bar and a floating button that creates a project. As the projects tab its bar begins
// with the drawer's menu button, at "/projects" with a way back.
class ProjectsScreen final : public QWidget {
    Q_OBJECT
public:
    ProjectsScreen(AppServices& appServices, bool isTab, QWidget* parent = nullptr);

    ProjectsController& controller() const { return *m_controller; }
    ProjectCardsView* cards() const { return m_cards; }
    // The magnifier while the title shows, the close button while the search does.
    QToolButton* searchButton() const { return m_searchOpen ? m_closeSearchButton : m_searchButton; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* titleLabel() const { return m_title; }
    EmptyState* emptyState() const { return m_empty; }
    QLabel* noMatchLabel() const { return m_noMatch; }
    ExtendedFab* newButton() const { return m_new; }
    bool isSearchOpen() const { return m_searchOpen; }
    void setSearchOpen(bool open);

private:
    void refresh();
    void retranslate();
    void showPinMenu(const QString& projectId, const QPoint& at);

    AppServices& m_appServices;
    ProjectsController* m_controller;
    QLabel* m_title;
    QLineEdit* m_search;
    QToolButton* m_searchButton;
    QToolButton* m_closeSearchButton;
    QStackedWidget* m_body;
    ProjectCardsView* m_cards;
    EmptyState* m_empty;
    QLabel* m_noMatch;
    ExtendedFab* m_new;
    bool m_searchOpen = false;
};

} // namespace tavrik::ui
