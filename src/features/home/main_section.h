#pragma once

#include "features/home/main_section_controller.h"
#include "features/tasks/task_row_hooks.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QScrollArea;
class QStackedWidget;

namespace tavrik {
class AppServices;
}
namespace tavrik::domain {
class BriefingProvider;
}

namespace tavrik::ui {

class BarButton;
class BriefingCard;
class EmptyState;
class FocusCard;
class HoldToRecord;
class InlineAddTask;
class ReadAloudButton;
class RefreshButton;
class SectionBar;
class TaskListView;

// The main list of the day on the home screen: its bar, the briefing and ongoing-task cards, and the
// tasks with the add row, or the empty state.
class MainSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int emptyStateLeast = 120;

    MainSection(AppServices& appServices, TaskRowHooks hooks, domain::BriefingProvider& briefing,
                QWidget* parent = nullptr);

    MainSectionController& controller() { return *m_controller; }
    // Moves the keyboard focus to the add-task field shown now; none without a main list.
    void focusAddField();
    // The add-task field shown now, or none.
    QLineEdit* addField() const;

    SectionBar* bar() const { return m_bar; }
    BarButton* addButton() const;
    BarButton* sortButton() const;
    BarButton* stickyButton() const { return m_sticky; }
    BarButton* voiceButton() const { return m_voice; }
    BarButton* voiceDisabledButton() const { return m_voiceDisabled; }
    HoldToRecord* holdToRecord() const { return m_hold; }
    RefreshButton* refreshButton() const { return m_refresh; }
    BriefingCard* briefingCard() const { return m_briefing; }
    FocusCard* focusCard() const { return m_focus; }
    TaskListView* listView() const;
    EmptyState* emptyState() const { return m_empty; }
    bool showsEmptyState() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void retranslate();
    void placeEmptyState();
    InlineAddTask* makeAddRow();

    AppServices& m_appServices;
    TaskRowHooks m_hooks;
    MainSectionController* m_controller;
    SectionBar* m_bar;
    BarButton* m_add;
    BarButton* m_addDisabled;
    BarButton* m_voice;
    BarButton* m_voiceDisabled;
    HoldToRecord* m_hold;
    ReadAloudButton* m_readAloud;
    BarButton* m_sort;
    BarButton* m_sortDisabled;
    BarButton* m_sticky;
    RefreshButton* m_refresh;
    BriefingCard* m_briefing;
    FocusCard* m_focus;
    QStackedWidget* m_area;
    QScrollArea* m_emptyPage;
    EmptyState* m_empty;
    InlineAddTask* m_emptyAddRow;
    QPointer<TaskListView> m_listView;
    QPointer<InlineAddTask> m_listAddRow;
};

} // namespace tavrik::ui
