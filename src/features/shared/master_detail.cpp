/*
 * Shows an item's page beside its list when there is room and routes it through the Router
 * otherwise. MasterDetailTab watches its width and builds or deletes a MasterDetailLayout, moving
 * the one master view between the two arrangements. Within the layout, open(), push(), close() and
 * a change of space alter the target stack first and then call showCurrent(), which brings the
 * page widgets into line with it. Views use openDetail() and closeDetail(), which find the right
 * container by walking up the parent widgets.
 */
#include "features/shared/master_detail.h"

#include "core/l10n/localization.h"
#include "core/routing/router.h"
#include "core/theme/app_colors.h"
#include "data/domain/settings.h"
#include "features/shared/animated_svg.h"
#include "features/shared/themed_illustration.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int illustrationSize = 220;
constexpr int textGap = 16;

Router* routerOf(const QWidget* context)
{
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (auto* router = qobject_cast<Router*>(const_cast<QWidget*>(widget)))
            return router;
    }
    return nullptr;
}

// Stops at the layout, so a pane further out, around the layout itself, does not count. A row in
// the master view reaches the layout without meeting a pane and gives false.
bool insideDetailPane(const QWidget* context, const MasterDetailLayout* layout)
{
    for (const QWidget* widget = context; widget && widget != layout; widget = widget->parentWidget()) {
        if (qobject_cast<const DetailPane*>(widget))
            return true;
    }
    return false;
}

QWidget* paneDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("paneDivider"));
    // The theme's style sheet colours vertical lines in the divider colour.
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    line->setFixedWidth(1);
    return line;
}

} // namespace

DetailPlaceholderView::DetailPlaceholderView(DetailPlaceholder placeholder, Localization& localization,
                                             QWidget* parent)
    : QWidget(parent)
    , m_placeholder(std::move(placeholder))
    , m_localization(localization)
    , m_art(themedIllustration(m_placeholder.assetPath, QSize(illustrationSize, illustrationSize), this))
{
    setObjectName(QStringLiteral("detailPlaceholder"));
    // The text is fetched from the current localization at each paint, so a repaint is enough to
    // change the language.
    connect(&localization, &Localization::changed, this, qOverload<>(&QWidget::update));
}

QString DetailPlaceholderView::text() const
{
    return m_placeholder.text(m_localization.l10n());
}

// Centres the illustration, gap and text line as one block. In a 520 by 600 pane with a 20 pixel
// font height, the block is 220 + 16 + 20 = 256 high, so the illustration starts at x 150 and y
// 172. In a pane too low for the block, it starts at the top edge.
QRect DetailPlaceholderView::illustrationRect() const
{
    const int total = illustrationSize + textGap + QFontMetrics(font()).height();
    const int top = std::max(0, (height() - total) / 2);
    return {(width() - illustrationSize) / 2, top, illustrationSize, illustrationSize};
}

void DetailPlaceholderView::resizeEvent(QResizeEvent*)
{
    m_art->setGeometry(illustrationRect());
}

void DetailPlaceholderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(AppColors::current().neutral500);
    const QFontMetrics metrics(font());
    // QRect::bottom() is the last row inside the rectangle, hence the 1. With the top at 172 it is
    // 391, and the text starts at 408.
    const QRect line(0, illustrationRect().bottom() + 1 + textGap, width(), metrics.height());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, text());
}

DetailPane::DetailPane(QWidget* page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// The placeholder is created as a child of m_detail, so m_detail must stay declared before
// m_placeholder in the class: members are initialised in declaration order.
MasterDetailLayout::MasterDetailLayout(QWidget* master, const DetailPlaceholder& placeholder,
                                       DetailPageBuilder buildPage, Localization& localization,
                                       domain::Settings& settings, QWidget* parent)
    : QWidget(parent)
    , m_master(master)
    , m_masterBox(new QWidget(this))
    , m_buildPage(std::move(buildPage))
    , m_detail(new QStackedWidget(this))
    , m_placeholder(new DetailPlaceholderView(placeholder, localization, m_detail))
{
    setObjectName(QStringLiteral("masterDetailLayout"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_masterBox->setFixedWidth(masterPaneWidth);
    auto* box = new QVBoxLayout(m_masterBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(master);
    // Moving a widget to a new parent hides it, so it is shown explicitly.
    master->show();
    row->addWidget(m_masterBox);
    row->addWidget(paneDivider(this));
    row->addWidget(m_detail, 1);
    m_detail->addWidget(m_placeholder);

    connect(&settings, &domain::Settings::activeSpaceChanged, this, [this] {
        const auto before = m_stack.current();
        m_stack.clear();
        showCurrent(before);
    });
}

// Like push() and close(), reads the current target before changing the stack, because
// showCurrent() needs the old one to decide whether to emit currentChanged().
void MasterDetailLayout::open(const DetailTarget& target)
{
    const auto before = m_stack.current();
    m_stack.open(target);
    showCurrent(before);
}

void MasterDetailLayout::push(const DetailTarget& target)
{
    const auto before = m_stack.current();
    m_stack.push(target);
    showCurrent(before);
}

void MasterDetailLayout::close()
{
    const auto before = m_stack.current();
    m_stack.close();
    showCurrent(before);
}

// The placeholder is not a DetailPane, so the cast yields null while it shows.
QWidget* MasterDetailLayout::currentPage() const
{
    auto* pane = qobject_cast<DetailPane*>(m_detail->currentWidget());
    return pane ? pane->page() : nullptr;
}

// Changing the parent takes the master out of this layout's ownership. It has to happen before the
// layout is deleted, or the master would be deleted with it.
QWidget* MasterDetailLayout::takeMaster(QWidget* newParent)
{
    m_master->setParent(newParent);
    return m_master;
}

// Drops the pages whose targets have left the stack, then shows the page of the top target,
// building it on first use. Pages are keyed by kind and id, so equal targets share one page.
void MasterDetailLayout::showCurrent(const std::optional<DetailTarget>& before)
{
    // A page lives while its target is on the stack, so going back to it finds it as it was left.
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        const DetailTarget target{it->first.first, it->first.second};
        if (std::find(m_stack.entries().begin(), m_stack.entries().end(), target) ==
            m_stack.entries().end()) {
            // Deletion is deferred because the call may come from a signal handler of that very
            // page, for example its own close button.
            it->second->deleteLater();
            m_detail->removeWidget(it->second);
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    const auto current = m_stack.current();
    if (!current) {
        m_detail->setCurrentWidget(m_placeholder);
    } else {
        const std::pair key{current->kind, current->id};
        auto found = m_pages.find(key);
        if (found == m_pages.end()) {
            QWidget* page = m_buildPage ? m_buildPage(*current) : nullptr;
            // A missing builder or a null page gives an empty widget, so each target still has a
            // pane. The pane becomes the parent of the page and deletes it.
            auto* pane = new DetailPane(page ? page : new QWidget, m_detail);
            m_detail->addWidget(pane);
            found = m_pages.emplace(key, pane).first;
        }
        m_detail->setCurrentWidget(found->second);
    }
    // Opening the target that is already on top emits nothing.
    if (current != before)
        emit currentChanged();
}

// Starts with one column; the first resize event decides whether two panes fit. The placeholder
// and builder are kept because every widening makes a new layout from copies of them.
MasterDetailTab::MasterDetailTab(QWidget* master, DetailPlaceholder placeholder, DetailPageBuilder buildPage,
                                 Localization& localization, domain::Settings& settings, QWidget* parent)
    : QWidget(parent)
    , m_master(master)
    , m_placeholder(std::move(placeholder))
    , m_buildPage(std::move(buildPage))
    , m_localization(localization)
    , m_settings(settings)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    master->setParent(this);
    layout->addWidget(master);
}

void MasterDetailTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(showsTwoPanes(width()));
}

void MasterDetailTab::arrange(bool twoPanes)
{
    // Only crossing the width limit rebuilds anything. Going from 950 to 1200 pixels keeps the
    // open pages, while going from 900 to 899 drops them.
    if (twoPanes == (m_twoPanes != nullptr))
        return;
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (twoPanes) {
        column->removeWidget(m_master);
        m_twoPanes =
            new MasterDetailLayout(m_master, m_placeholder, m_buildPage, m_localization, m_settings, this);
        column->addWidget(m_twoPanes);
        m_twoPanes->show();
    } else {
        // The detail pages go with the layout; widening again starts from the placeholder.
        m_twoPanes->takeMaster(this);
        column->removeWidget(m_twoPanes);
        delete m_twoPanes;
        m_twoPanes = nullptr;
        column->addWidget(m_master);
        m_master->show();
    }
}

MasterDetailLayout* masterDetailOf(const QWidget* context)
{
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (auto* layout = qobject_cast<MasterDetailLayout*>(const_cast<QWidget*>(widget)))
            return layout;
    }
    return nullptr;
}

// From a list row, open() is used; from a page inside the pane, push(). Without a layout, kind
// "note" and id "7" become the route "/note/7", and without a router either, nothing happens.
void openDetail(const QWidget* context, const QString& kind, const QString& id)
{
    MasterDetailLayout* layout = masterDetailOf(context);
    if (!layout) {
        if (Router* router = routerOf(context))
            router->push(u'/' + kind + u'/' + id);
        return;
    }
    if (insideDetailPane(context, layout))
        layout->push({kind, id});
    else
        layout->open({kind, id});
}

// Inside a two-pane layout the router is left alone, so closing a detail page cannot pop the page
// that holds the tab.
void closeDetail(const QWidget* context)
{
    if (MasterDetailLayout* layout = masterDetailOf(context)) {
        layout->close();
        return;
    }
    Router* router = routerOf(context);
    if (router && router->canPop())
        router->pop();
}

} // namespace tavrik::ui
