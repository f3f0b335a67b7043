#pragma once

#include "features/home/home_layout.h"
#include "features/home/home_shortcuts.h"
#include "features/tasks/task_row_hooks.h"

#include <QWidget>

#include <memory>

class QBoxLayout;
class QScrollArea;

namespace tavrik {
class AppServices;
}
namespace tavrik::domain {
class BriefingProvider;
}

namespace tavrik::ui {

class ListsSection;
class MainSection;
class TitleBar;

// The Today tab: the day's main list and, in the combined layout, the cards of the other lists and
// notes beside or below it. It also owns the keyboard shortcuts of the main window.
class HomeScreen final : public QWidget {
    Q_OBJECT
public:
    HomeScreen(AppServices& appServices, TaskRowHooks hooks, bool showLists, QWidget* parent = nullptr);
    ~HomeScreen() override;

    MainSection* mainSection() const { return m_main; }
    // None unless lists are shown on this screen.
    ListsSection* listsSection() const { return m_lists; }
    TitleBar* titleBar() const { return m_titleBar; }
    QScrollArea* body() const { return m_body; }
    const HomeBodyLayout& bodyLayout() const { return m_layout; }
    HomeShortcutHandler& shortcuts() const { return *m_shortcuts; }
    bool isSearchOpen() const { return m_searchOpen; }

    // What a shortcut of the table does.
    void act(HomeShortcut shortcut);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();
    void retranslate();

    AppServices& m_appServices;
    bool m_showLists;
    bool m_searchOpen = false;
    QDate m_day;
    std::unique_ptr<domain::BriefingProvider> m_briefing;
    TitleBar* m_titleBar;
    QScrollArea* m_body;
    QWidget* m_content;
    QBoxLayout* m_inner;
    MainSection* m_main;
    QWidget* m_divider = nullptr;
    ListsSection* m_lists = nullptr;
    HomeBodyLayout m_layout;
    HomeShortcutHandler* m_shortcuts;
};

} // namespace tavrik::ui
