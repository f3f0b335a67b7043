/*
 * Keeps a scrolling column of list and note cards in step with the controller, under a bar of
 * actions. Each change signal leads to rebuild(), which matches cards to existing views by key,
 * refreshes only those whose data differ, and lays the column out again only if the order changed.
 * A language change empties the remembered data first, so that the same path rewrites every card.
 * The search text lives in a provider shared with the rest of the application, and the field here
 * only writes to it and is filled from it.
 */
#include "features/home/lists_section.h"

#include "core/app_services.h"
#include "data/sync/sync_service.h"
#include "features/home/list_card.h"
#include "features/home/note_card.h"
#include "features/lists/new_item_prompts.h"
#include "features/shared/empty_state.h"
#include "features/shared/master_detail.h"
#include "features/shared/refresh_button.h"
#include "features/shared/section_bar.h"
#include "features/voice/hold_to_record.h"
#include "features/voice/voice_sheet.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace tavrik::ui {

namespace {

constexpr int cardsInset = 14;
constexpr int cardSpacing = 10;

} // namespace

// The flag belongs to the caller and is flipped in place. Closing the search also clears the
// shared text, so no filter stays in force without a visible field; opening leaves the text alone.
void toggleListsSearch(bool& searchOpen, AppServices& appServices)
{
    searchOpen = !searchOpen;
    if (!searchOpen)
        appServices.listsSearchProvider.set(QString());
}

ListsSection::ListsSection(AppServices& appServices, TaskRowHooks hooks, bool onHome,
                           std::function<void()> onToggleSearch, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_hooks(std::move(hooks))
    , m_onHome(onHome)
    , m_controller(new ListsSectionController(appServices, this))
{
    setObjectName(QStringLiteral("listsSection"));
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    const OpenDetail open = [this](const QString& kind, const QString& id) { openDetail(this, kind, id); };
    m_newNote = new BarButton(Icon::edit, l10n.homeNewTextNote(),
                              [this, open] { openNewNote(this, m_appServices, open); });
    m_voiceNote = new BarButton(Icon::microphone, l10n.voiceNewNoteHold(),
                                [this] { showVoiceSheet(this, m_appServices, VoiceTarget::forNote()); });
    new HoldToRecord(appServices, m_voiceNote, VoiceTarget::forNote());
    m_newList = new BarButton(Icon::plus, l10n.homeNewTaskList(),
                              [this, open] { openNewList(this, m_appServices, open); });
    m_refresh = new RefreshButton(l10n.homeRefresh(),
                                  [this] { return m_appServices.syncServiceProvider.read().sync(); });
    QList<QWidget*> actions{m_newNote, m_voiceNote, m_newList};
    // Without a callback there is no search button, and m_searchButton has to be tested before
    // each use.
    if (onToggleSearch) {
        m_searchButton = new BarButton(Icon::search, l10n.homeSearchFilter(), std::move(onToggleSearch));
        actions << m_searchButton;
    }
    actions << m_refresh;
    m_bar = new SectionBar({}, {}, actions, this);

    m_search = new SearchField([this](const QString& text) { m_appServices.listsSearchProvider.set(text); },
                               l10n.searchHint(), this);
    m_search->setVisible(false);

    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("listsCards"));
    m_cardsLayout = new QVBoxLayout(cards);
    m_cardsLayout->setContentsMargins(cardsInset, cardsInset, cardsInset, cardsInset);
    m_cardsLayout->setSpacing(cardSpacing);
    // The stretch stays the last item and pushes the cards to the top. rebuild() inserts cards by
    // index from 0, which keeps them in front of it.
    m_cardsLayout->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(cards);
    m_empty = new EmptyState(l10n.homeEmptyLists(), QStringLiteral(":/assets/empty_lists.svg"));
    m_area = new QStackedWidget(this);
    m_area->addWidget(m_scroll);
    m_area->addWidget(m_empty);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_search);
    column->addWidget(m_area, 1);

    connect(m_controller, &ListsSectionController::changed, this, &ListsSection::rebuild);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &ListsSection::retranslate);
    // This also fills the section for the first time, since retranslate() ends in rebuild(). It
    // has to come last, after the bar, the layout and the empty state exist.
    retranslate();
}

void ListsSection::setSearchOpen(bool open)
{
    m_searchOpen = open;
    if (m_searchButton)
        m_searchButton->setActive(open);
    // The field is filled only when it is about to appear, so a repeated call does not disturb
    // text being typed. Its signals are blocked meanwhile, because the text comes from the
    // provider and need not be reported back.
    if (open && !m_search->isVisible()) {
        const QSignalBlocker quiet(m_search);
        m_search->setText(m_appServices.listsSearchProvider.value());
    }
    // Away from the home screen this field stays hidden even while the search is open.
    m_search->setVisible(open && m_onHome);
}

void ListsSection::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    for (auto [button, label] :
         {std::pair{m_newNote, l10n.homeNewTextNote()}, std::pair{m_voiceNote, l10n.voiceNewNoteHold()},
          std::pair{m_newList, l10n.homeNewTaskList()}}) {
        button->setToolTip(label);
        button->setAccessibleName(label);
    }
    if (m_searchButton) {
        m_searchButton->setToolTip(l10n.homeSearchFilter());
        m_searchButton->setAccessibleName(l10n.homeSearchFilter());
    }
    m_refresh->setLabel(l10n.homeRefresh());
    m_search->setPlaceholderText(l10n.searchHint());
    m_empty->setMessage(l10n.homeEmptyLists());
    // Every card tells its texts anew.
    for (auto& [key, shown] : m_cards)
        shown.card.reset();
    rebuild();
}

void ListsSection::rebuild()
{
    const QString counts = m_controller->countsLine();
    if (m_onHome) {
        m_bar->setTitle(m_appServices.localizationProvider.read().l10n().tabLists().toUpper());
        m_bar->setSubtitle(counts);
    } else {
        // Off the home screen the bar carries no heading, and the counts take the title's place.
        m_bar->setTitle(counts);
    }

    // A card the change left as it was keeps its view untouched, unless the day it tells has passed.
    const QDate today = m_appServices.clock().now().date();
    // The exchange stores today and gives back the day of the previous run. Going from the 4th to
    // the 5th refreshes every card once, because texts such as the relative day have aged; another
    // run on the 5th finds the days equal. The first run counts as a new day too.
    const bool newDay = std::exchange(m_day, today) != today;
    std::map<QString, Shown> kept;
    QStringList order;
    for (const ListsSectionController::Card& card : m_controller->cards()) {
        const QString key = card->key();
        order << key;
        Shown shown;
        // A view that is still wanted moves out of m_cards, so what is left there after the loop
        // is exactly the set of views without a card.
        if (auto found = m_cards.find(key); found != m_cards.end()) {
            shown = found->second;
            m_cards.erase(found);
        }
        if (!shown.view)
            shown.view = card->list
                             ? static_cast<CardFrame*>(new ListCard(m_appServices, *m_controller, m_hooks))
                             : new NoteCard(m_appServices);
        // The casts depend on the kind of view chosen when the key was first seen, so a key must
        // never pass from a list to a note or back.
        if (shown.card != card || newDay) {
            if (card->list)
                static_cast<ListCard*>(shown.view)->setCard(*card);
            else
                static_cast<NoteCard*>(shown.view)->setCard(*card);
            shown.card = card;
        }
        kept.emplace(key, shown);
    }
    // A stale card disappears at once but is deleted only when control is back in the event loop,
    // since the change may have started in one of that card's own handlers.
    for (auto& [key, stale] : m_cards) {
        stale.view->hide();
        stale.view->deleteLater();
    }
    m_cards = std::move(kept);
    // An added or removed key changes the order too, so this covers every case in which the layout
    // must change. Going from a, b, c to a, c takes all three out, stale b included, and puts a at
    // 0 and c at 1, before the stretch. With an equal order the layout is not touched.
    if (order != m_order) {
        for (CardFrame* card : cards())
            m_cardsLayout->removeWidget(card);
        for (int index = 0; index < order.size(); ++index) {
            CardFrame* view = m_cards.at(order[index]).view;
            m_cardsLayout->insertWidget(index, view);
            // A card created after the section is on screen would stay hidden without this, as Qt
            // does not show children added to a visible parent by itself.
            view->show();
        }
        m_order = std::move(order);
    }
    m_area->setCurrentWidget(m_cards.empty() ? static_cast<QWidget*>(m_empty) : m_scroll);
}

// Read from the layout rather than the map, so the cards come in the order shown instead of by
// key. The stretch has no widget and is passed over by the cast.
QList<CardFrame*> ListsSection::cards() const
{
    QList<CardFrame*> shown;
    for (int i = 0; i < m_cardsLayout->count(); ++i)
        if (auto* card = qobject_cast<CardFrame*>(m_cardsLayout->itemAt(i)->widget()))
            shown << card;
    return shown;
}

bool ListsSection::showsEmptyState() const
{
    return m_area->currentWidget() == m_empty;
}

} // namespace tavrik::ui
