#pragma once

#include "features/tasks/task_row_hooks.h"

#include <QWidget>

#include <functional>

class QStackedWidget;
class QTabBar;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class ListsSection;
class TitleBar;

// The "Lists & notes" tab: the cards of the other lists and notes and, in narrow windows, the meetings
// in a second tab of its own, added and taken away as the window narrows and widens.
class ListsScreen final : public QWidget {
    Q_OBJECT
public:
    // Makes the embedded meetings view; without one the meetings tab shows a placeholder.
    using MeetingsBuilder = std::function<QWidget*(QWidget* parent)>;

    ListsScreen(AppServices& appServices, TaskRowHooks hooks, bool withMeetings, QWidget* parent = nullptr,
                MeetingsBuilder meetings = {});

    ListsSection* listsSection() const { return m_lists; }
    TitleBar* titleBar() const { return m_titleBar; }
    void setWithMeetings(bool withMeetings);
    // None without the meetings tab.
    QTabBar* tabs() const;
    QStackedWidget* views() const { return m_views; }

private:
    void retranslate();

    AppServices& m_appServices;
    TitleBar* m_titleBar;
    ListsSection* m_lists;
    QTabBar* m_tabs;
    QStackedWidget* m_views;
    MeetingsBuilder m_meetingsBuilder;
    QWidget* m_meetings = nullptr;
};

} // namespace tavrik::ui
