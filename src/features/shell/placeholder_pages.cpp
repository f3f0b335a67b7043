#include "features/shell/placeholder_pages.h"

#include "core/l10n/localization.h"
#include "core/routing/router.h"
#include "features/app_menu/app_menu.h"
#include "features/shared/master_detail.h"
#include "features/shared/shell_menu_button.h"
#include "features/sync/sync_banner.h"
#include "providers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// Layouts keep their left and right margins as given: the bar swaps them itself, so that the leading
// gap stays at the leading end in a right-to-left layout.
class TitleBar final : public QWidget {
public:
    explicit TitleBar(QWidget* parent)
        : QWidget(parent)
        , m_layout(new QHBoxLayout(this))
    {
        setObjectName(QStringLiteral("titleBar"));
        setAttribute(Qt::WA_StyledBackground);
        m_layout->setSpacing(8);
        placeMargins();
    }
    QHBoxLayout* row() const { return m_layout; }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            placeMargins();
        QWidget::changeEvent(event);
    }

private:
    void placeMargins()
    {
        constexpr int leading = 8;
        constexpr int trailing = 4;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        m_layout->setContentsMargins(rtl ? trailing : leading, 6, rtl ? leading : trailing, 6);
    }

    QHBoxLayout* m_layout;
};

} // namespace

QString routeTitle(const QString& pattern, const AppLocalizations& l10n)
{
    const std::vector<std::pair<QString, QString>> titles{
        {QStringLiteral("/calendar"), l10n.tabCalendar()},
        {QStringLiteral("/main"), l10n.routeTitleMainList()},
        {QStringLiteral("/archive"), l10n.menuArchive()},
        {QStringLiteral("/list/:id"), l10n.routeTitleList()},
        {QStringLiteral("/note/:id"), l10n.routeTitleNote()},
        {QStringLiteral("/meeting/:id"), l10n.routeTitleMeeting()},
        {QStringLiteral("/projects"), l10n.tabProjects()},
        {QStringLiteral("/settings"), l10n.menuSettings()},
        {QStringLiteral("/search"), l10n.routeTitleSearch()},
        {QStringLiteral("/review"), l10n.menuReview()},
        {QStringLiteral("/people"), l10n.menuPeople()},
        {QStringLiteral("/department/:id"), l10n.routeTitleDepartment()},
        {QStringLiteral("/task/:id"), l10n.routeTitleTask()},
        {QStringLiteral("/share"), l10n.routeTitleShare()},
        {QStringLiteral("/project/:id"), l10n.routeTitleProject()},
    };
    for (const auto& [path, title] : titles) {
        if (path == pattern)
            return title;
    }
    return l10n.appTitle();
}

PlaceholderPage::PlaceholderPage(Providers& providers, TitleText title, Leading leading, bool withSync,
                                 QWidget* parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_title(std::move(title))
    , m_titleLabel(new QLabel(this))
    , m_note(new QLabel(this))
{
    setObjectName(QStringLiteral("placeholderPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new TitleBar(this);
    QHBoxLayout* barLayout = bar->row();
    m_titleLabel->setParent(bar);
    m_titleLabel->setObjectName(QStringLiteral("titleBarTitle"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    barLayout->addWidget(leadingControl(leading, bar));
    barLayout->addWidget(m_titleLabel, 1);
    if (leading == Leading::menu)
        barLayout->addWidget(tabBarActions(providers, bar, withSync));
    column->addWidget(bar);
    if (leading == Leading::menu) {
        column->addWidget(new SyncBanner(providers.syncServiceProvider.read(),
                                         providers.localizationProvider.read(), this));
    }

    m_note->setObjectName(QStringLiteral("placeholderNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    column->addWidget(m_note, 1);
    connect(&providers.localizationProvider.read(), &Localization::changed, this, &PlaceholderPage::refresh);
    refresh();
}

QWidget* PlaceholderPage::leadingControl(Leading leading, QWidget* bar)
{
    Localization& localization = m_providers.localizationProvider.read();
    if (leading == Leading::menu)
        return new ShellMenuButton(localization, bar);
    const bool pane = leading == Leading::paneClose;
    auto* button = new ShellIconButton(pane ? QStringLiteral(":/assets/icons/close.svg")
                                            : QStringLiteral(":/assets/icons/back.svg"),
                                       bar, !pane);
    button->setObjectName(pane ? QStringLiteral("paneClose") : QStringLiteral("backButton"));
    connect(button, &QToolButton::clicked, this, [this] { closeDetail(this); });
    const auto retip = [button, pane, &localization] {
        button->setToolTip(pane ? localization.l10n().close() : localization.l10n().back());
    };
    connect(&localization, &Localization::changed, button, retip);
    retip();
    return button;
}

QString PlaceholderPage::title() const
{
    return m_titleLabel->text();
}

void PlaceholderPage::refresh()
{
    const AppLocalizations& l10n = m_providers.localizationProvider.read().l10n();
    m_titleLabel->setText(m_title(l10n));
    m_note->setText(l10n.placeholderNothingYet());
}

NotFoundPage::NotFoundPage(Providers& providers, QWidget* parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_text(new QLabel(this))
    , m_home(new QPushButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_text);
    m_home->setObjectName(QStringLiteral("textButton"));
    layout->addWidget(m_home, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_home, &QPushButton::clicked, this,
            [this] { m_providers.routerProvider.read().go(QStringLiteral("/")); });
    connect(&providers.localizationProvider.read(), &Localization::changed, this, &NotFoundPage::refresh);
    refresh();
}

void NotFoundPage::refresh()
{
    const AppLocalizations& l10n = m_providers.localizationProvider.read().l10n();
    m_text->setText(l10n.routeNotFound());
    m_home->setText(l10n.routeGoHome());
}

} // namespace tavrik::ui
