#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QHBoxLayout;
class QStackedWidget;
class QToolButton;

namespace tavrik {
class AppServices;
class Timer;
} // namespace tavrik

namespace tavrik::ui {

class AppDrawer;
class ListsScreen;
class MasterDetailTab;

// The main screen: the tabs (Today, lists and notes, meetings, projects, calendar) with a navigation
// rail when the window is wide and a bottom bar when it is narrow, and the drawer. Every tab view is
// made once and kept, so a tab keeps its state while another is shown; only the shown one is made at
// start, the others when first asked for or soon after the first frame.
class AppShell final : public QWidget {
    Q_OBJECT
public:
    // firstFrame runs once, after the frame was first shown, while it still exists.
    AppShell(AppServices& appServices, std::function<void(AppShell&)> firstFrame = {},
             QWidget* parent = nullptr);
    ~AppShell() override;

    QStringList tabKeys() const { return m_keys; }
    QString keptKey() const { return m_keptKey; }
    QString selectedKey() const;
    bool isWide() const { return m_wide; }
    void select(const QString& key);

    // The tab's view, made now if it was not yet; none for an unknown key.
    QWidget* tabView(const QString& key);
    MasterDetailTab* masterDetailTab(const QString& key);
    // The destination buttons of the rail or the bottom bar, in tab order.
    QList<QToolButton*> destinations() const;
    QWidget* rail() const { return m_rail; }
    QWidget* bottomBar() const { return m_bottomBar; }

    void openDrawer();
    AppDrawer* drawer();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QWidget* makeTab(const QString& key);
    void makeRemainingTabs();
    QWidget* homeScreen();
    QWidget* listsTab();
    // Puts a new view in place of a tab's view, shown when the old one was.
    void replaceTab(const QString& key, QWidget* view);
    void relabel();
    void fitRailButtons();
    QString labelOf(const QString& key) const;

    AppServices& m_appServices;
    std::function<void(AppShell&)> m_firstFrame;
    bool m_firstFrameDone = false;
    QString m_keptKey;
    QStringList m_keys;
    bool m_wide = false;
    bool m_homeShowsLists = false;
    ListsScreen* m_listsScreen = nullptr;
    std::map<QString, QWidget*> m_views;
    QWidget* m_rail;
    QWidget* m_railDivider;
    QWidget* m_bottomBar;
    QStackedWidget* m_stack;
    AppDrawer* m_drawer = nullptr;
    std::unique_ptr<Timer> m_remainingTabsTimer;
};

} // namespace tavrik::ui
