/*
 * Builds the search page and keeps it in step with the search controller, which holds the query,
 * the filters and the results. Typing and filter choices call the controller; its signals then
 * lead to refreshChips and refreshResults, which read the state back into the widgets. The
 * constructor creates the widgets first, then connects those signals, and ends with retranslate,
 * which gives the labels their first texts. A change of language takes that same path, while
 * changes of font and palette go through restyle.
 */
#include "features/search/search_screen.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "features/search/filter_chip.h"
#include "features/search/search_controller.h"
#include "features/search/search_results_view.h"
#include "features/shared/button_text.h"
#include "features/shared/empty_state.h"
#include "features/shared/entry_menu.h"
#include "features/shared/icons.h"
#include "features/shared/plain_tool_tip.h"
#include "features/shared/title_bar.h"
#include "features/shared/priority_flag.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int filterBarHeight = 44;

std::vector<std::pair<QString, QString>> pairsOf(const std::vector<SearchController::Choice>& choices)
{
    std::vector<std::pair<QString, QString>> pairs;
    pairs.reserve(choices.size());
    for (const auto& choice : choices)
        pairs.emplace_back(choice.value, choice.text);
    return pairs;
}

// The value that stands for a done filter in the menu: fillMenu compares it with each choice to
// set the tick, and the chip's handler in makeFilterBar maps it back.
QString doneValue(DoneFilter done)
{
    switch (done) {
    case DoneFilter::open:
        return QStringLiteral("open");
    case DoneFilter::done:
        return QStringLiteral("done");
    case DoneFilter::all:
        break;
    }
    return QStringLiteral("all");
}

} // namespace

SearchScreen::SearchScreen(AppServices& appServices, TaskRowHooks hooks, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(std::make_unique<SearchController>(appServices, std::move(hooks)))
{
    setObjectName(QStringLiteral("searchScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeBar());
    column->addWidget(makeFilterBar());

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("searchCount"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_count->setContentsMargins(14, 4, 14, 4);
    column->addWidget(m_count);
    // restyle writes to m_count, so it comes after the label is made.
    restyle();

    m_body = new QStackedWidget(this);
    m_empty = new EmptyState(QString(), QStringLiteral(":/assets/empty_lists.svg"), m_body);
    m_results = new SearchResultsView(appServices, *m_controller, m_body);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_results);
    column->addWidget(m_body, 1);

    // Connected after the widgets exist, as the handlers write to them.
    connect(m_controller.get(), &SearchController::resultsChanged, this, &SearchScreen::refreshResults);
    connect(m_controller.get(), &SearchController::filtersChanged, this, &SearchScreen::refreshChips);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &SearchScreen::retranslate);
    retranslate();
}

// Defined here, where SearchController is a complete type, which the unique_ptr needs to delete
// it.
SearchScreen::~SearchScreen() = default;

QWidget* SearchScreen::makeBar()
{
    auto* bar = new TitleBar(m_appServices.localizationProvider.read(), this);
    QHBoxLayout* row = bar->row();
    bar->addExit(this, TitleBar::Exit::back);

    m_input = new QLineEdit(bar);
    m_input->setObjectName(QStringLiteral("searchInput"));
    // The line edit's built-in clear button stays off, since m_clear below does that work.
    m_input->setClearButtonEnabled(false);
    m_input->addAction(makeIcon(Icon::search, AppColors::neutral500()), QLineEdit::LeadingPosition);
    m_clear = m_input->addAction(makeIcon(Icon::close, AppColors::neutral500()), QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->setVisible(false);
    new AutoDirection(m_input);
    // Clearing the text emits textChanged, so the handler below passes the empty text to the
    // controller; focus returns to the input for the next word.
    connect(m_clear, &QAction::triggered, m_input, [this] {
        m_input->clear();
        m_input->setFocus();
    });
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_controller->setInput(text);
        // Read after setInput, as the button follows the controller's query and not the raw text.
        m_clear->setVisible(!m_controller->query().isEmpty());
    });
    row->addWidget(m_input, 1);
    setFocusProxy(m_input);
    return bar;
}

QWidget* SearchScreen::makeFilterBar()
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("searchFilterBar"));
    scroll->setFixedHeight(filterBarHeight);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the chips' widget grow to the width of the bar; when the chips need more, the bar
    // scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chips = new QWidget(scroll);
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);

    for (SearchKind kind : {SearchKind::tasks, SearchKind::notes, SearchKind::projects}) {
        auto* chip = new FilterChip(chips);
        chip->setCheckable(true);
        // clicked is not emitted by setChecked, unlike toggled, so refreshChips can set the chip
        // without toggling the filter again.
        connect(chip, &QToolButton::clicked, this, [this, kind] { m_controller->toggleKind(kind); });
        m_kindChips[kind] = chip;
        row->addWidget(chip);
    }
    m_kindChips[SearchKind::tasks]->setObjectName(QStringLiteral("kindTasks"));
    m_kindChips[SearchKind::notes]->setObjectName(QStringLiteral("kindNotes"));
    m_kindChips[SearchKind::projects]->setObjectName(QStringLiteral("kindProjects"));

    auto* divider = new QFrame(chips);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    row->addWidget(divider);

    m_doneChip = addMenuChip(chips, QStringLiteral("doneChip"), [this](QMenu* menu) {
        fillMenu(menu, pairsOf(m_controller->doneChoices()), doneValue(m_controller->filters().done),
                 [this](const QString& value) {
                     // A value other than open or done counts as all.
                     m_controller->setDone(value == u"open"   ? DoneFilter::open
                                           : value == u"done" ? DoneFilter::done
                                                              : DoneFilter::all);
                 });
    });
    m_priorityChip = addMenuChip(chips, QStringLiteral("priorityChip"), [this](QMenu* menu) {
        // No priority is written as -1 here, and the same number goes to choosePriority when an
        // entry with that value is chosen.
        const auto& priority = m_controller->filters().priority;
        fillMenu(menu, pairsOf(m_controller->priorityChoices()),
                 priority ? QString::number(*priority) : QStringLiteral("-1"),
                 [this](const QString& value) { m_controller->choosePriority(value.toInt()); });
    });
    // With no list chosen the current value is an empty string, so an entry with an empty value
    // gets the tick; type and tag work alike.
    m_listChip = addMenuChip(chips, QStringLiteral("listChip"), [this](QMenu* menu) {
        fillMenu(menu, pairsOf(m_controller->listChoices()),
                 m_controller->filters().listId.value_or(QString()),
                 [this](const QString& value) { m_controller->chooseList(value); });
    });
    m_typeChip = addMenuChip(chips, QStringLiteral("typeChip"), [this](QMenu* menu) {
        fillMenu(menu, pairsOf(m_controller->typeChoices()), m_controller->filters().type.value_or(QString()),
                 [this](const QString& value) { m_controller->chooseType(value); });
    });
    m_tagChip = addMenuChip(chips, QStringLiteral("tagChip"), [this](QMenu* menu) {
        fillMenu(menu, pairsOf(m_controller->tagChoices()), m_controller->filters().tagId.value_or(QString()),
                 [this](const QString& value) { m_controller->chooseTag(value); });
    });
    row->addStretch(1);
    scroll->setWidget(chips);
    return scroll;
}

// Makes a chip whose menu is filled by the given function. The row must have its layout already,
// and the order of the calls is the order of the chips on the bar.
FilterChip* SearchScreen::addMenuChip(QWidget* row, const QString& name, std::function<void(QMenu*)> fill)
{
    auto* chip = new FilterChip(row);
    chip->setObjectName(name);
    QMenu* menu = makeEntryMenu(chip, name + QStringLiteral("Menu"));
    // Built as it opens, so that it always holds the lists and tags of the moment.
    connect(menu, &QMenu::aboutToShow, chip, [menu, fill] {
        // clear deletes the actions of the last opening, and their connections go with them, so
        // the entries do not pile up.
        menu->clear();
        fill(menu);
    });
    chip->setDropDown(menu);
    row->layout()->addWidget(chip);
    return chip;
}

// Adds one checkable entry for each item, showing its text and handing its value to choose; an
// entry whose value equals current is ticked.
void SearchScreen::fillMenu(QMenu* menu, const Choices& items, const QString& current,
                            std::function<void(const QString&)> choose)
{
    for (const auto& [value, text] : items) {
        QAction* action = menu->addAction(buttonText(text));
        action->setToolTip(plainToolTip(text));
        action->setData(value);
        action->setCheckable(true);
        action->setChecked(value == current);
        // Both are captured by copy, since the action is triggered after this call has ended.
        connect(action, &QAction::triggered, this, [choose, value] { choose(value); });
    }
}

void SearchScreen::refreshChips()
{
    const AppLocalizations& l10n = m_controller->l10n();
    const SearchFilters& filters = m_controller->filters();
    const std::pair<SearchKind, QString> kinds[] = {{SearchKind::tasks, l10n.searchKindTasks()},
                                                    {SearchKind::notes, l10n.searchKindNotes()},
                                                    {SearchKind::projects, l10n.searchKindProjects()}};
    for (const auto& [kind, label] : kinds) {
        FilterChip* chip = m_kindChips.at(kind);
        chip->setLabel(label);
        // A click has already flipped the checkable chip, so its state is set anew from the
        // filters, which decide.
        chip->setChecked(filters.has(kind));
        chip->setActive(filters.has(kind));
    }
    m_doneChip->setLabel(m_controller->doneLabel());
    m_doneChip->setActive(filters.done != DoneFilter::all);
    m_priorityChip->setLabel(m_controller->priorityLabel());
    m_priorityChip->setActive(filters.priority.has_value());
    // An empty icon takes away the flag of the priority chosen before.
    m_priorityChip->setIcon(filters.priority ? PriorityFlag::icon(*filters.priority, 16) : QIcon());
    m_listChip->setLabel(m_controller->listLabel());
    m_listChip->setActive(filters.listId.has_value());
    // Without lists there is nothing to choose from, so the chip is hidden; the tag chip does the
    // same.
    m_listChip->setVisible(m_controller->hasLists());
    m_typeChip->setLabel(m_controller->typeLabel());
    m_typeChip->setActive(filters.type.has_value());
    m_tagChip->setLabel(m_controller->tagLabel());
    m_tagChip->setActive(filters.tagId.has_value());
    m_tagChip->setVisible(m_controller->hasTags());
}

void SearchScreen::refreshResults()
{
    m_count->setText(m_controller->countText());
    const bool empty = m_controller->results().total() == 0;
    if (empty)
        m_empty->setMessage(m_controller->emptyText());
    // The cast gives both branches one pointer type, which the conditional expression needs.
    m_body->setCurrentWidget(empty ? static_cast<QWidget*>(m_empty) : m_results);
}

void SearchScreen::retranslate()
{
    m_input->setPlaceholderText(m_controller->l10n().searchInputHint());
    m_clear->setToolTip(m_controller->l10n().searchClear());
    refreshChips();
    refreshResults();
}

void SearchScreen::restyle()
{
    QFont small = font();
    // Reckoned from the page's font and not the label's, so repeated calls do not shrink it
    // further: 10 points give 8.5 each time.
    small.setPointSizeF(font().pointSizeF() * 0.85);
    m_count->setFont(small);
    QPalette muted = m_count->palette();
    muted.setColor(QPalette::WindowText, AppColors::neutral500());
    m_count->setPalette(muted);
}

void SearchScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // restyle changes the label alone, so it does not send this page another font or palette
    // change.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        restyle();
}

void SearchScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The input takes the focus on the first showing; later ones leave the focus alone.
    if (!m_focused) {
        m_focused = true;
        m_input->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace tavrik::ui
