#pragma once

#include "features/meetings/meeting_pickers.h"
#include "features/meetings/meetings_controller.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <map>

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BarButton;
class EmptyState;
class MeetingCard;
class MeetingFilterChip;
class MeetingGroupHeader;
class RefreshButton;
class SearchField;
class SectionBar;
class TitleBar;

// The meetings of the active space grouped by project, with a search, a project filter and a date
// filter. As the Meetings tab it is a page with its own title bar; embedded in the lists screen it is
// only the column.
class MeetingsScreen final : public QWidget {
    Q_OBJECT
public:
    MeetingsScreen(AppServices& appServices, bool embedded, QWidget* parent = nullptr);
    ~MeetingsScreen() override;

    // Replaces the date-range dialog, for tests.
    void setPickers(MeetingPickers pickers) { m_pickers = std::move(pickers); }

    MeetingsController& controller() { return *m_controller; }
    TitleBar* titleBar() const { return m_titleBar; }
    SectionBar* bar() const { return m_bar; }
    BarButton* newButton() const { return m_newButton; }
    BarButton* searchButton() const { return m_searchButton; }
    RefreshButton* refreshButton() const { return m_refresh; }
    SearchField* searchField() const { return m_search; }
    QWidget* filterBar() const { return m_filterBar; }
    MeetingFilterChip* projectChip() const { return m_projectChip; }
    MeetingFilterChip* dateChip() const { return m_dateChip; }
    QToolButton* clearButton() const { return m_clear; }
    // The menu a chip opened, while it is open.
    QMenu* openMenu() const { return m_menu; }
    QList<MeetingGroupHeader*> groupHeaders() const;
    // The cards shown, in order.
    QList<MeetingCard*> cards() const;
    EmptyState* emptyState() const { return m_empty; }
    bool showsEmptyState() const;

private:
    struct GroupView;

    void rebuild();
    void rebuildGroups(const AppLocalizations& l10n);
    void retranslate();
    void showProjectMenu();
    void openProjectMenu();
    void showDateMenu();
    void pickCustomRange();
    void newMeeting();
    QMenu* startMenu(const QString& tooltip);

    AppServices& m_appServices;
    MeetingsController* m_controller;
    MeetingPickers m_pickers;
    TitleBar* m_titleBar = nullptr;
    SectionBar* m_bar;
    BarButton* m_newButton;
    BarButton* m_searchButton;
    RefreshButton* m_refresh;
    SearchField* m_search;
    QScrollArea* m_filterScroll;
    QWidget* m_filterBar;
    MeetingFilterChip* m_projectChip;
    MeetingFilterChip* m_dateChip;
    QToolButton* m_clear;
    QScrollArea* m_scroll;
    QVBoxLayout* m_listLayout;
    EmptyState* m_empty;
    std::vector<std::unique_ptr<GroupView>> m_groups;
    QPointer<QMenu> m_menu;
};

} // namespace tavrik::ui
