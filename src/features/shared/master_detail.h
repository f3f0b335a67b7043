#pragma once

#include "features/shared/detail_stack.h"

#include <QWidget>

#include <functional>
#include <map>

class QStackedWidget;

namespace tavrik {
class AppLocalizations;
}
namespace tavrik::domain {
class Settings;
}

namespace tavrik::ui {

class AnimatedSvg;
class Localization;

// A master-detail tab shows both panes from this width on.
constexpr int twoPanesFrom = 900;
constexpr int masterPaneWidth = 380;

inline bool showsTwoPanes(int tabWidth)
{
    return tabWidth >= twoPanesFrom;
}

// What an empty detail pane shows: an illustration and a line of text.
struct DetailPlaceholder {
    QString assetPath;
    std::function<QString(const AppLocalizations&)> text;
};

using DetailPageBuilder = std::function<QWidget*(const DetailTarget& target)>;

// The centred illustration in the accent colour with its text beneath, in the current palette.
class DetailPlaceholderView final : public QWidget {
    Q_OBJECT
public:
    DetailPlaceholderView(DetailPlaceholder placeholder, Localization& localization,
                          QWidget* parent = nullptr);
    QString text() const;
    AnimatedSvg* illustration() const { return m_art; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect illustrationRect() const;

    DetailPlaceholder m_placeholder;
    Localization& m_localization;
    AnimatedSvg* m_art;
};

// Marks the detail pane, so that pages inside it stack further pages instead of replacing the pane.
class DetailPane final : public QWidget {
    Q_OBJECT
public:
    DetailPane(QWidget* page, QWidget* parent = nullptr);
    QWidget* page() const { return m_page; }

private:
    QWidget* m_page;
};

// The master view at the leading edge, a divider, and the detail pane with its own page stack. Every
// change of the active space empties the pane.
class MasterDetailLayout final : public QWidget {
    Q_OBJECT
public:
    MasterDetailLayout(QWidget* master, const DetailPlaceholder& placeholder, DetailPageBuilder buildPage,
                       Localization& localization, domain::Settings& settings, QWidget* parent = nullptr);

    void open(const DetailTarget& target);
    void push(const DetailTarget& target);
    void close();
    std::optional<DetailTarget> current() const { return m_stack.current(); }
    const std::vector<DetailTarget>& entries() const { return m_stack.entries(); }

    // The shown page, or none while the placeholder shows.
    QWidget* currentPage() const;
    DetailPlaceholderView* placeholderView() const { return m_placeholder; }
    // Gives the master view back to the caller, which becomes its parent.
    QWidget* takeMaster(QWidget* newParent);

signals:
    void currentChanged();

private:
    void showCurrent(const std::optional<DetailTarget>& before);

    QWidget* m_master;
    QWidget* m_masterBox;
    DetailPageBuilder m_buildPage;
    DetailStack m_stack;
    QStackedWidget* m_detail;
    DetailPlaceholderView* m_placeholder;
    std::map<std::pair<QString, QString>, DetailPane*> m_pages;
};

// A tab whose items open beside it once it is wide enough, and as pushed pages below that.
class MasterDetailTab final : public QWidget {
    Q_OBJECT
public:
    MasterDetailTab(QWidget* master, DetailPlaceholder placeholder, DetailPageBuilder buildPage,
                    Localization& localization, domain::Settings& settings, QWidget* parent = nullptr);

    QWidget* master() const { return m_master; }
    // The two-pane layout, or none while the tab is too narrow for it.
    MasterDetailLayout* twoPanes() const { return m_twoPanes; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool twoPanes);

    QWidget* m_master;
    DetailPlaceholder m_placeholder;
    DetailPageBuilder m_buildPage;
    Localization& m_localization;
    domain::Settings& m_settings;
    MasterDetailLayout* m_twoPanes = nullptr;
};

// The nearest two-pane layout around a view, or none.
MasterDetailLayout* masterDetailOf(const QWidget* context);

// Opens an item's page: in the detail pane when the view sits in a two-pane layout (stacked on the
// pane's pages when the view is itself inside the pane), else as the pushed route "/kind/id".
void openDetail(const QWidget* context, const QString& kind, const QString& id);
// Closes the pane's top page, else pops the router's top page when there is one below it.
void closeDetail(const QWidget* context);

} // namespace tavrik::ui
