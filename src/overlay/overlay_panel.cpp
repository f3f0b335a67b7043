/*
 * Shows the main list's tasks and passes the user's edits on as writes. Data comes in one way: a
 * change of the main list runs onList, which chooses the tasks to watch and calls onTasks, which
 * fits the rows to the tasks and ends in showHeader for the counts. Adding and ticking leave
 * m_tasks and the rows alone, so their effect appears when the tasks provider reports a change.
 * Language and palette changes take paths of their own, retranslate and restyle, and need no new
 * data.
 */
#include "overlay/overlay_panel.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "data/repository/repository.h"
#include "features/shared/icons.h"
#include "features/shared/toast.h"
#include "features/tasks/toggle_with_undo.h"
#include "l10n/formatting_locale.h"
#include "overlay/overlay_task_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrik::overlay {

namespace {

QToolButton* iconButton(QWidget* parent, const QString& name, int iconSize)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize({iconSize, iconSize});
    return button;
}

} // namespace

OverlayPanel::OverlayPanel(AppServices& appServices, QWidget* parent)
    : QFrame(parent)
    , m_appServices(appServices)
    , m_heading(new QLabel(this))
    , m_counts(new QLabel(this))
    , m_collapse(iconButton(this, QStringLiteral("overlayCollapse"), 18))
    , m_inputRow(new QWidget(this))
    , m_input(new QLineEdit(m_inputRow))
    , m_addButton(iconButton(m_inputRow, QStringLiteral("overlayAdd"), 20))
    , m_empty(new QLabel(this))
    , m_scroll(new QScrollArea(this))
    , m_rowsArea(new QWidget)
    , m_rowsColumn(new QVBoxLayout(m_rowsArea))
{
    setObjectName(QStringLiteral("overlayPanel"));
    // The same constant is the size the window is given when it expands, so the panel and its
    // window match.
    setFixedSize(expandedSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("overlayHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 10, 8, 10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_heading->setObjectName(QStringLiteral("overlayHeading"));
    m_heading->setTextFormat(Qt::PlainText);
    QFont headingFont = m_heading->font();
    headingFont.setPixelSize(12);
    headingFont.setBold(true);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    m_heading->setFont(headingFont);
    m_counts->setObjectName(QStringLiteral("overlayCounts"));
    m_counts->setTextFormat(Qt::PlainText);
    titles->addWidget(m_heading);
    titles->addWidget(m_counts);
    headerRow->addLayout(titles, 1);
    headerRow->addWidget(m_collapse, 0, Qt::AlignTop);
    column->addWidget(header);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("overlayDivider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);
    connect(m_collapse, &QToolButton::clicked, this, &OverlayPanel::collapseRequested);
    // Esc collapses the panel wherever the keyboard is in its window, as the close button does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &OverlayPanel::collapseRequested);

    auto* inputRow = new QHBoxLayout(m_inputRow);
    inputRow->setContentsMargins(14, 6, 8, 6);
    inputRow->setSpacing(4);
    m_input->setObjectName(QStringLiteral("overlayInput"));
    new ui::AutoDirection(m_input);
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(m_addButton);
    column->addWidget(m_inputRow);
    connect(m_input, &QLineEdit::returnPressed, this, [this] { add(); });
    connect(m_addButton, &QToolButton::clicked, this, [this] { add(); });

    m_empty->setObjectName(QStringLiteral("overlayEmpty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty, 1);

    m_scroll->setObjectName(QStringLiteral("overlayRows"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(0);
    // The stretch stays the last item and takes up the spare height, so a few rows stand at the
    // top instead of spreading out.
    m_rowsColumn->addStretch(1);
    m_scroll->setWidget(m_rowsArea);
    column->addWidget(m_scroll, 1);

    connect(&m_appServices.mainListProvider, &ui::ProviderNotifier::changed, this, &OverlayPanel::onList);
    connect(&m_appServices.loggedInProvider, &ui::ProviderNotifier::changed, this, &OverlayPanel::showHeader);
    connect(&m_appServices.localizationProvider.read(), &ui::Localization::changed, this,
            &OverlayPanel::retranslate);
    // The signals connected above tell only of later changes, so each part is filled once by hand
    // here.
    restyle();
    retranslate();
    onList();
}

OverlayPanel::~OverlayPanel() = default;

std::vector<OverlayTaskRow*> OverlayPanel::rows() const
{
    std::vector<OverlayTaskRow*> shown;
    // The layout also holds the closing stretch, whose item has no widget; the cast gives null for
    // it and it is skipped.
    for (int i = 0; i < m_rowsColumn->count(); ++i)
        if (auto* row = qobject_cast<OverlayTaskRow*>(m_rowsColumn->itemAt(i)->widget()))
            shown.push_back(row);
    return shown;
}

void OverlayPanel::onList()
{
    std::optional<db::TaskList> list = ui::valueOrEmpty(m_appServices.mainListProvider);
    // Compared before m_list is overwritten. Two missing lists count as different, which is
    // harmless: there is then no watch to make.
    const bool sameList = list && m_list && list->id == m_list->id;
    m_list = std::move(list);
    if (!sameList) {
        // The old list's watch has to go first, or changes of a list no longer shown would keep
        // calling onTasks. With the same id the watch stays, since a second connection would run
        // onTasks twice per change.
        disconnect(m_tasksWatch);
        if (m_list)
            m_tasksWatch = connect(&m_appServices.tasksOfListProvider(m_list->id),
                                   &ui::ProviderNotifier::changed, this, &OverlayPanel::onTasks);
    }
    m_inputRow->setVisible(m_list.has_value());
    // Called even when the list is the same or gone: without a list it empties the rows and brings
    // up the empty label.
    onTasks();
}

void OverlayPanel::onTasks()
{
    // The copy in m_tasks is also what showHeader counts, so it is replaced before anything else
    // here is updated.
    m_tasks = m_list ? ui::valueOrEmpty(m_appServices.tasksOfListProvider(m_list->id)) : repo::TaskRecords();
    std::vector<OverlayTaskRow*> shown = rows();
    // Rows are kept and given their new task: the scroll position stays.
    while (shown.size() > m_tasks.size()) {
        // Deleting the widget also takes it out of the layout. With 5 rows and 3 tasks the last
        // two go, and the first three are given the new tasks below.
        delete shown.back();
        shown.pop_back();
    }
    while (shown.size() < m_tasks.size()) {
        auto* row = new OverlayTaskRow(m_rowsArea);
        connect(row, &OverlayTaskRow::tapped, this, &OverlayPanel::toggle);
        // The index equals the number of rows so far, which puts the new row after them and before
        // the stretch: with 2 rows and 4 tasks, the inserts go to 2 and then 3.
        m_rowsColumn->insertWidget(int(shown.size()), row);
        shown.push_back(row);
    }
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        // Rows belong to positions, not to tasks: after a reorder the same widget may show another
        // task, so every row is set again.
        shown[i]->setTask(m_tasks[i]);
        shown[i]->setDividerAbove(i > 0);
    }
    const bool empty = m_tasks.empty();
    // The label and the scroll area share the space under the input, and exactly one of them is
    // visible.
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    showHeader();
}

void OverlayPanel::showHeader()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const QString language = m_appServices.localizationProvider.read().language();
    // The day comes from the container's clock, the same one that dates a new task in add.
    const QDate today = m_appServices.clock().now().date();
    const QString date = formattingLocale(language).toString(
        today, language == u"ar" ? QStringLiteral("ddd d MMM") : QStringLiteral("ddd, MMM d"));
    m_heading->setText(l10n.overlayMainList(date));
    if (m_appServices.loggedInProvider.value()) {
        // Only the open tasks are counted and the rest are the done ones: of 5 tasks with 3 open,
        // the counts are 3 and 2.
        const int open =
            int(std::count_if(m_tasks.begin(), m_tasks.end(), [](const db::Task& t) { return !t.done; }));
        m_counts->setText(l10n.overlayCounts(open, int(m_tasks.size()) - open));
    } else {
        m_counts->setText(l10n.overlaySignIn());
    }
}

void OverlayPanel::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_collapse->setToolTip(l10n.overlayCollapse());
    m_input->setPlaceholderText(l10n.overlayAddTask());
    m_addButton->setToolTip(l10n.overlayAddTask());
    m_empty->setText(l10n.overlayEmpty());
    // The heading and the counts are built from translated text too, and the date follows the
    // language.
    showHeader();
}

void OverlayPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void OverlayPanel::restyle()
{
    // The style sheet set here changes the palette again: only a new palette is applied.
    const ui::AppPalette& colors = ui::AppColors::current();
    if (colors.surface == m_surface && !styleSheet().isEmpty())
        return;
    // Stored before the style sheet is set, because the palette change which that causes can lead
    // back into this method; the check above then finds the same surface and returns. On the first
    // call the style sheet is still empty, so the styling is applied whatever the surface.
    m_surface = colors.surface;
    setStyleSheet(
        QStringLiteral("#overlayPanel { background: %1; border: 1px solid %2; border-radius: 18px; }"
                       "#overlayDivider { background: %2; }"
                       "#overlayCounts { font-size: 10px; color: %3; }"
                       "#overlayEmpty { font-size: 12.5px; color: %3; }"
                       "#overlayInput { font-size: 13px; }"
                       "#overlayRows, #overlayRows > QWidget > QWidget { background: transparent; }")
            .arg(colors.surface.name(), colors.divider.name(), colors.neutral500.name()));
    // The icons get their colours when they are made, out of the style sheet's reach, so they are
    // made again with each new palette.
    m_collapse->setIcon(ui::makeIcon(ui::Icon::close, colors.neutral500, 18));
    m_addButton->setIcon(ui::makeIcon(ui::Icon::plus, colors.accent, 20));
}

QFuture<void> OverlayPanel::add()
{
    const QString text = m_input->text().trimmed();
    // Leaves before the input is cleared, so text entered while there is no list stays there.
    if (text.isEmpty() || !m_list)
        return QtFuture::makeReadyFuture();
    m_input->clear();
    repo::NewTask options;
    // Midnight at the start of today: the task is dated by day, without a time of its own.
    options.scheduledDate = QDateTime(m_appServices.clock().now().date(), QTime(0, 0));
    // The list id, text and options are copied into the write, so it does not depend on m_list or
    // the input afterwards. The continuation drops the created task, and a failed write still
    // reaches the returned future.
    return m_appServices
        .write([listId = m_list->id, text, options](repo::Repository& repository) {
            return repository.createTask(listId, text, options);
        })
        .then([](const db::Task&) {});
}

void OverlayPanel::toggle(const db::Task& task)
{
    // The shared helper does the ticking; the panel only supplies the way to show its message, a
    // toast timed by the container's timers.
    ui::toggleOrTellViewOnly(m_appServices, this, task, [this](const QString& message) {
        ui::Toast::show(this, message, {}, ui::Toast::defaultDuration, &m_appServices.timers());
    }).onFailed([](const std::exception&) {
        // Any other failed write ends without a message, as every write started from a screen.
    });
}

} // namespace tavrik::overlay
