/*
 * Turns the state held by MeetingsController into widgets and sends user input back to it. Clicks,
 * typing and menu choices call the controller; its changed signal runs rebuild, which reads the
 * state again and brings the bar, the chips and the list in line with it. A change of language
 * enters through retranslate, which ends in the same rebuild. Group and card widgets are kept from
 * one rebuild to the next, matched by group key and note id, and what no longer matches is deleted
 * later.
 */
#include "features/meetings/meetings_screen.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "data/sync/sync_service.h"
#include "features/app_menu/app_menu.h"
#include "features/shared/title_bar.h"
#include "features/meetings/meeting_card.h"
#include "features/meetings/meeting_filter_chip.h"
#include "features/meetings/meeting_group_header.h"
#include "features/meetings/meeting_icons.h"
#include "features/shared/button_text.h"
#include "features/shared/empty_state.h"
#include "features/shared/icons.h"
#include "features/shared/master_detail.h"
#include "features/shared/plain_tool_tip.h"
#include "features/shared/refresh_button.h"
#include "features/shared/section_bar.h"
#include "features/sync/sync_banner.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int meetingCardInset = 14;
constexpr int meetingCardGap = 10;
constexpr int groupGap = 4;
constexpr int emptyHeight = 360;
// Marks the menu entry that removes the project filter. It needs a value of its own because the
// empty text already stands for the meetings without a project.
const QString allProjects = QStringLiteral("__all__");

QPixmap dot(const QColor& colour, qreal dpr)
{
    // The pixmap is sized in device pixels and then told its ratio, so the painter works in
    // logical units: at a ratio of 2 it holds 20 by 20 pixels while the circle is still drawn as
    // 10 by 10.
    QPixmap pixmap(QSize(10, 10) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, 10, 10));
    return pixmap;
}

} // namespace

// The widgets of one group on screen. The struct only points at them: the box belongs to its Qt
// parent and the header and cards belong to the box, so dropping a GroupView deletes no widget.
// Whoever drops one must also delete its box, as rebuildGroups does.
struct MeetingsScreen::GroupView {
    QWidget* box = nullptr;
    MeetingGroupHeader* header = nullptr;
    QVBoxLayout* cards = nullptr;
    // The cards now in the layout, by note id. It is empty while the group is closed. The order is
    // that of the ids, not of the screen.
    std::map<QString, MeetingCard*> cardsById;
    QString key;
};

// Creates the widgets that last as long as the screen and leaves their state to rebuild. The
// controller is a child of the screen and goes with it.
MeetingsScreen::MeetingsScreen(AppServices& appServices, bool embedded, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(new MeetingsController(appServices, this))
    , m_pickers(MeetingPickers::dialogs(appServices.localizationProvider.read()))
{
    setObjectName(QStringLiteral("meetingsScreen"));
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // Embedded, m_titleBar stays null, which is why retranslate checks it before use.
    if (!embedded) {
        m_titleBar = tabTitleBar(appServices, this);
        page->addWidget(m_titleBar);
        page->addWidget(new SyncBanner(appServices.syncServiceProvider.read(),
                                       appServices.localizationProvider.read(), this, &appServices.timers()));
    }

    m_newButton = new BarButton(Icon::plus, l10n.meetingsNew(), [this] { newMeeting(); });
    m_searchButton =
        new BarButton(Icon::search, l10n.meetingsSearch(), [this] { m_controller->toggleSearch(); });
    m_refresh = new RefreshButton(l10n.homeRefresh(),
                                  [this] { return m_appServices.syncServiceProvider.read().sync(); });
    m_bar = new SectionBar({}, {}, {m_newButton, m_searchButton, m_refresh}, this);
    page->addWidget(m_bar);
    m_search = new SearchField([this](const QString& text) { m_controller->setQuery(text); },
                               l10n.meetingsSearch(), this);
    m_search->setVisible(false);
    page->addWidget(m_search);

    m_filterBar = new QWidget;
    m_filterBar->setObjectName(QStringLiteral("meetingsFilterBar"));
    auto* filters = new QHBoxLayout(m_filterBar);
    filters->setContentsMargins(meetingCardInset, 6, meetingCardInset, 6);
    filters->setSpacing(6);
    m_projectChip = new MeetingFilterChip(meeting_icons::folder, m_filterBar);
    m_dateChip = new MeetingFilterChip(meeting_icons::clock, m_filterBar);
    m_clear = new QToolButton(m_filterBar);
    m_clear->setAutoRaise(true);
    m_clear->setIcon(makeIcon(Icon::close, AppColors::neutral700(), 16));
    filters->addWidget(m_projectChip);
    filters->addWidget(m_dateChip);
    filters->addWidget(m_clear);
    filters->addStretch(1);
    connect(m_projectChip, &QAbstractButton::clicked, this, &MeetingsScreen::showProjectMenu);
    connect(m_dateChip, &QAbstractButton::clicked, this, &MeetingsScreen::showDateMenu);
    connect(m_clear, &QToolButton::clicked, m_controller, &MeetingsController::clearFilters);
    // The chips sit in a scroll area of their own, so a narrow page scrolls them sideways instead
    // of being forced wider. The height is fixed to what the row asks for at this point.
    m_filterScroll = new QScrollArea(this);
    m_filterScroll->setWidgetResizable(true);
    m_filterScroll->setFrameShape(QFrame::NoFrame);
    m_filterScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_filterScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_filterScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_filterScroll->setWidget(m_filterBar);
    m_filterScroll->setFixedHeight(m_filterBar->sizeHint().height());
    page->addWidget(m_filterScroll);

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("meetingsList"));
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(meetingCardInset, 8, meetingCardInset, meetingCardInset);
    m_listLayout->setSpacing(0);
    // The empty state and the stretch after it stay in the layout for good. rebuildGroups inserts
    // groups from index 0, so they come before both, and the stretch keeps a short list at the
    // top.
    m_empty = new EmptyState({}, QStringLiteral(":/assets/empty_lists.svg"), list);
    m_empty->setFixedHeight(emptyHeight);
    m_listLayout->addWidget(m_empty);
    m_listLayout->addStretch(1);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(list);
    page->addWidget(m_scroll, 1);

    connect(m_controller, &MeetingsController::changed, this, &MeetingsScreen::rebuild);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &MeetingsScreen::retranslate);
    // Comes last because it sets texts on the widgets made above and then runs the first rebuild,
    // which needs them too.
    retranslate();
}

// Defined here because destroying m_groups needs the full GroupView, which the header only
// declares.
MeetingsScreen::~MeetingsScreen() = default;

// Sets again the texts that depend only on the language, then lets rebuild redo those that depend
// on the state as well. The constructor uses it for the first fill.
void MeetingsScreen::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    if (m_titleBar)
        m_titleBar->setTitle(l10n.meetingsTitle());
    for (auto [button, label] :
         {std::pair{m_newButton, l10n.meetingsNew()}, std::pair{m_searchButton, l10n.meetingsSearch()}}) {
        button->setToolTip(label);
        button->setAccessibleName(label);
    }
    m_refresh->setLabel(l10n.homeRefresh());
    m_search->setPlaceholderText(l10n.meetingsSearch());
    m_projectChip->setToolTip(l10n.meetingsProject());
    m_dateChip->setToolTip(l10n.meetingsDate());
    m_clear->setToolTip(l10n.meetingsClearFilters());
    m_clear->setAccessibleName(l10n.meetingsClearFilters());
    rebuild();
}

// Brings the whole screen in line with the controller. It may run at any time and as often as
// needed, since it reads the state afresh and keeps none of its own besides the widgets.
void MeetingsScreen::rebuild()
{
    const Localization& localization = m_appServices.localizationProvider.read();
    const AppLocalizations& l10n = localization.l10n();
    const MeetingsController& c = *m_controller;
    m_bar->setTitle(l10n.meetingsTitle().toUpper());
    m_bar->setSubtitle(c.subtitle(l10n));

    m_searchButton->setActive(c.isSearchOpen());
    // The text is written only at the moment the field opens. Doing it on each rebuild would touch
    // the field while the user types, as typing changes the query. isVisibleTo is used so that the
    // test also holds while the screen itself is hidden, and the blocker silences the field's
    // signals during the write.
    if (c.isSearchOpen() && !m_search->isVisibleTo(this)) {
        const QSignalBlocker quiet(m_search);
        m_search->setText(c.query());
    }
    m_search->setVisible(c.isSearchOpen());

    // Depends on all meetings of the space, not on those that pass the filters. Otherwise a filter
    // without matches would hide the very chips that can undo it.
    m_filterScroll->setVisible(!c.meetings().empty());
    m_projectChip->setState(c.projectLabel(l10n), c.projectFilter().has_value(), c.projectColor());
    m_dateChip->setState(c.dateLabel(l10n, localization.language()), c.preset() != MeetingDatePreset::any);
    m_clear->setVisible(c.hasFilters());

    // Must come before the last line of this method, which decides on the empty state by the
    // m_groups left here.
    rebuildGroups(l10n);
    switch (c.emptyReason()) {
    case MeetingsController::EmptyReason::none:
        break;
    case MeetingsController::EmptyReason::search:
        m_empty->setMessage(l10n.meetingsNoSearchMatch());
        break;
    case MeetingsController::EmptyReason::filters:
        m_empty->setMessage(l10n.meetingsNoFilterMatch());
        break;
    case MeetingsController::EmptyReason::noMeetings:
        m_empty->setMessage(l10n.meetingsEmptyFirstLine() + QLatin1Char('\n') +
                            l10n.meetingsEmptySecondLine());
        break;
    }
    m_empty->setVisible(m_groups.empty());
}

// Matches the groups to show against the views of the last run. With A and B on screen and B and C
// to show, B is moved to kept with its widgets, C is built, and A stays behind in m_groups until
// its box is deleted at the end.
void MeetingsScreen::rebuildGroups(const AppLocalizations& l10n)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    std::vector<std::unique_ptr<GroupView>> kept;
    // Takes the boxes out of the layout without deleting them, so that the inserts below can count
    // from 0 and a changed order of groups comes out right.
    for (auto& view : m_groups)
        m_listLayout->removeWidget(view->box);
    int index = 0;
    for (const ShownMeetingGroup& shown : m_controller->groups()) {
        // Views already taken over in this run have left null pointers in m_groups, so the pointer
        // is tested before its key.
        auto found = std::find_if(m_groups.begin(), m_groups.end(),
                                  [&](const auto& view) { return view && view->key == shown.key; });
        std::unique_ptr<GroupView> view;
        if (found != m_groups.end()) {
            view = std::move(*found);
        } else {
            view = std::make_unique<GroupView>();
            view->key = shown.key;
            view->box = new QWidget;
            auto* column = new QVBoxLayout(view->box);
            column->setContentsMargins(0, 0, 0, groupGap);
            column->setSpacing(0);
            // The handler outlives this loop and therefore holds its own copy of the key.
            const QString key = shown.key;
            view->header = new MeetingGroupHeader([this, key] { m_controller->toggleGroup(key); }, view->box);
            column->addWidget(view->header);
            auto* cards = new QWidget(view->box);
            view->cards = new QVBoxLayout(cards);
            view->cards->setSpacing(meetingCardGap);
            column->addWidget(cards);
        }
        // The cards are indented on the side where reading starts: 14 on the left, or 14 on the
        // right in a right-to-left layout. The gap below is added only when there are cards to
        // separate from the next group.
        view->cards->setContentsMargins(rtl ? 0 : meetingCardInset, 0, rtl ? meetingCardInset : 0,
                                        shown.open && !shown.group.meetings.empty() ? meetingCardGap : 0);

        const bool withoutProject = !shown.group.projectId;
        // The project may be unknown to the controller even though meetings name it. The label
        // then falls back to the general word for a project.
        const std::optional<db::Project> project =
            withoutProject ? std::nullopt : m_controller->project(*shown.group.projectId);
        const QString label =
            withoutProject ? l10n.meetingsNoProject() : (project ? project->name : l10n.meetingsProject());
        view->header->setGroup(withoutProject, project, label,
                               l10n.meetingsCount(int(shown.group.meetings.size())), shown.open,
                               shown.open ? l10n.meetingsHideGroup() : l10n.meetingsShowGroup());

        // Cards go through the same matching as groups. In a closed group the loop is skipped, so
        // its cards all count as stale, and opening it again builds new ones.
        std::map<QString, MeetingCard*> keptCards;
        for (auto& [id, card] : view->cardsById)
            view->cards->removeWidget(card);
        if (shown.open) {
            int cardIndex = 0;
            for (const db::Note& note : shown.group.meetings) {
                MeetingCard* card = nullptr;
                if (auto existing = view->cardsById.find(note.id); existing != view->cardsById.end()) {
                    card = existing->second;
                    view->cardsById.erase(existing);
                } else {
                    card = new MeetingCard(m_appServices, view->cards->parentWidget());
                }
                // Reused cards get the note too, since its content may have changed under the same
                // id.
                card->setNote(note);
                view->cards->insertWidget(cardIndex++, card);
                card->show();
                keptCards.emplace(note.id, card);
            }
        }
        // What is left in the map was not matched. Hiding takes a card off the screen at once,
        // while the deletion waits for the event loop, because a rebuild can be set off from a
        // handler of a widget in this list.
        for (auto& [id, stale] : view->cardsById) {
            stale->hide();
            stale->deleteLater();
        }
        view->cardsById = std::move(keptCards);
        view->cards->parentWidget()->setVisible(shown.open);

        m_listLayout->insertWidget(index++, view->box);
        view->box->show();
        kept.push_back(std::move(view));
    }
    // Entries that are still set were not taken over. Deleting the box takes its header and cards
    // with it.
    for (auto& stale : m_groups) {
        if (!stale)
            continue;
        stale->box->hide();
        stale->box->deleteLater();
    }
    m_groups = std::move(kept);
}

QList<MeetingGroupHeader*> MeetingsScreen::groupHeaders() const
{
    QList<MeetingGroupHeader*> headers;
    for (const auto& view : m_groups)
        headers << view->header;
    return headers;
}

// Reads the layouts instead of cardsById, because only they have the order on screen.
QList<MeetingCard*> MeetingsScreen::cards() const
{
    QList<MeetingCard*> shown;
    for (const auto& view : m_groups)
        for (int i = 0; i < view->cards->count(); ++i)
            if (auto* card = qobject_cast<MeetingCard*>(view->cards->itemAt(i)->widget()))
                shown << card;
    return shown;
}

bool MeetingsScreen::showsEmptyState() const
{
    return m_groups.empty();
}

// Gives an empty menu that the caller fills and pops up. An earlier menu is closed first. The menu
// deletes itself on closing, and m_menu, being a QPointer, then turns null by itself.
QMenu* MeetingsScreen::startMenu(const QString& tooltip)
{
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTip(tooltip);
    menu->setToolTipsVisible(true);
    m_menu = menu;
    return menu;
}

void MeetingsScreen::showProjectMenu()
{
    // Every project is offered, even when the projects have not been read yet.
    m_appServices.projectsProvider.whenReady(this, [this](const auto&) { openProjectMenu(); });
}

// Each entry carries its filter value as data: the allProjects mark, the empty text or a project
// id.
void MeetingsScreen::openProjectMenu()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const std::optional<QString>& current = m_controller->projectFilter();
    QMenu* menu = startMenu(l10n.meetingsProject());
    const auto add = [menu, &current](const QString& text, const QString& value, bool checked) {
        QAction* action = menu->addAction(buttonText(text));
        action->setToolTip(plainToolTip(text));
        action->setData(value);
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };
    add(l10n.meetingsAllProjects(), allProjects, !current);
    // The filter has three cases: not set means all projects, set but empty means no project, and
    // otherwise it is an id. Testing for emptiness alone would mix up the first two.
    if (m_controller->anyWithoutProject())
        add(l10n.meetingsNoProject(), QString(), current && current->isEmpty());
    const std::vector<db::Project> offered = m_controller->offeredProjects();
    if (!offered.empty())
        menu->addSeparator();
    for (const db::Project& project : offered)
        add(project.name, project.id, current == project.id)
            ->setIcon(QIcon(dot(AppColors::fromHex(project.color), devicePixelRatioF())));
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        const QString value = action->data().toString();
        // Turns the mark back into an unset filter. The empty text passes through as a set filter.
        m_controller->setProjectFilter(value == allProjects ? std::nullopt : std::optional(value));
    });
    menu->popup(m_projectChip->mapToGlobal(QPoint(0, m_projectChip->height())));
}

void MeetingsScreen::showDateMenu()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    QMenu* menu = startMenu(l10n.meetingsDate());
    for (MeetingDatePreset preset :
         {MeetingDatePreset::any, MeetingDatePreset::today, MeetingDatePreset::last7,
          MeetingDatePreset::last30, MeetingDatePreset::thisMonth, MeetingDatePreset::custom}) {
        if (preset == MeetingDatePreset::custom)
            menu->addSeparator();
        QAction* action = menu->addAction(MeetingsController::presetLabel(l10n, preset));
        action->setData(int(preset));
        action->setCheckable(true);
        action->setChecked(preset == m_controller->preset());
    }
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        const auto preset = MeetingDatePreset(action->data().toInt());
        // Custom needs a range, which setPreset does not take. Choosing it again while it is
        // checked opens the picker once more, so the range can be changed.
        if (preset == MeetingDatePreset::custom)
            pickCustomRange();
        else
            m_controller->setPreset(preset);
    });
    menu->popup(m_dateChip->mapToGlobal(QPoint(0, m_dateChip->height())));
}

// Offers days from 1 January five years back to 1 January two years ahead, counted from the year
// of the app's clock.
void MeetingsScreen::pickCustomRange()
{
    const QDate today = m_appServices.clock().now().date();
    m_pickers
        .range(this, m_controller->initialRange(), QDate(today.year() - 5, 1, 1),
               QDate(today.year() + 2, 1, 1))
        .then(this, [this](const std::optional<DayRange>& picked) {
            // Without a picked range the preset and the earlier range stay as they were.
            if (picked)
                m_controller->setCustomRange(*picked);
        });
}

void MeetingsScreen::newMeeting()
{
    // The screen is the context of the continuation, so it runs on the screen's thread and is
    // dropped if the screen is destroyed first. A failed creation opens nothing.
    m_controller->createMeeting().then(
        this, [this](const db::Note& note) { openDetail(this, QStringLiteral("meeting"), note.id); });
}

} // namespace tavrik::ui
