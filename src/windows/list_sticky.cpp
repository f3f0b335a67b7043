/*
 * Shows one task list in a widget and gives its title, colour and open count to the bar it was
 * handed. A change of the list stream enters at onList(), which rebuilds the task view only when
 * the list's id differs and then runs onTasks(). That step recounts the tasks, passes the records
 * to the view and ends in showBar(). Task changes enter directly at onTasks(), through a
 * connection that is renewed with each new view. In the other direction add() only writes to the
 * repository and touches neither the view nor the count.
 */
#include "windows/list_sticky.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "data/repository/repository.h"
#include "features/shared/icons.h"
#include "features/tasks/task_list_view.h"
#include "windows/sticky_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrik::windows {

namespace {

// Colour of the bar as long as no list is held.
const QString defaultListColor = QStringLiteral("#3563e9");

} // namespace

ListSticky::ListSticky(AppServices& appServices, std::optional<QString> listId, StickyBar& bar,
                       QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_listId(std::move(listId))
    , m_bar(bar)
    , m_addRow(new QWidget(this))
    , m_input(new QLineEdit(m_addRow))
    , m_addButton(new QToolButton(m_addRow))
    , m_open(new QLabel)
    , m_empty(new QLabel(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout(m_addRow);
    row->setContentsMargins(10, 6, 6, 4);
    row->setSpacing(4);
    m_input->setObjectName(QStringLiteral("stickyAddInput"));
    m_input->setStyleSheet(QStringLiteral("QLineEdit { font-size: 12.5px; }"));
    new ui::AutoDirection(m_input);
    m_addButton->setObjectName(QStringLiteral("stickyAddButton"));
    m_addButton->setAutoRaise(true);
    m_addButton->setIconSize({18, 18});
    row->addWidget(m_input, 1);
    row->addWidget(m_addButton);
    column->addWidget(m_addRow);
    connect(m_input, &QLineEdit::returnPressed, this, [this] { add(); });
    connect(m_addButton, &QToolButton::clicked, this, [this] { add(); });

    m_empty->setObjectName(QStringLiteral("stickyEmpty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty, 1);

    m_open->setObjectName(QStringLiteral("stickyOpenCount"));
    m_open->setTextFormat(Qt::PlainText);
    m_open->setStyleSheet(
        QStringLiteral("color: rgba(255,255,255,0.85); background: transparent; font-size: 11px;"));
    // The label was created without a parent because the bar takes it over. The bar deletes it
    // once another trailing widget replaces it, so m_open holds only while this one stays in
    // place.
    m_bar.setTrailing(m_open);

    auto& listStream = m_listId ? m_appServices.listProvider(*m_listId) : m_appServices.mainListProvider;
    connect(&listStream, &ui::ProviderNotifier::changed, this, &ListSticky::onList);
    connect(&m_appServices.localizationProvider.read(), &ui::Localization::changed, this,
            &ListSticky::retranslate);
    // The signals report later changes only, so the present state is taken in by hand.
    // retranslate() runs while m_list is still empty and gives the bar its loading title until
    // onList() finds a list.
    retranslate();
    restyle();
    onList();
}

void ListSticky::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void ListSticky::restyle()
{
    // The style sheet set here changes the palette again: only new colours are applied.
    const QColor accent = ui::AppColors::current().accent;
    const QColor muted = ui::AppColors::neutral500();
    // Both members start as invalid colours, so the first call with valid ones gets past this
    // check.
    if (accent == m_accent && muted == m_muted)
        return;
    // Stored before the style sheet is set, so that a palette change arising from it finds equal
    // colours and ends above.
    m_accent = accent;
    m_muted = muted;
    m_empty->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(muted.name()));
    m_addButton->setIcon(ui::makeIcon(ui::Icon::plus, accent, 18));
}

ListSticky::~ListSticky() = default;

void ListSticky::onList()
{
    auto& listStream = m_listId ? m_appServices.listProvider(*m_listId) : m_appServices.mainListProvider;
    std::optional<db::TaskList> list = ui::valueOrEmpty(listStream);
    // Must be worked out before m_list is overwritten. No list before and none now also counts as
    // different: the branch below then deletes a null pointer and builds nothing.
    const bool sameList = list && m_list && list->id == m_list->id;
    m_list = std::move(list);
    if (!sameList) {
        // This connection listens to the old list's tasks; left in place, it would go on calling
        // onTasks() for a list no longer shown.
        disconnect(m_tasksWatch);
        delete m_tasksView;
        m_tasksView = nullptr;
        if (m_list) {
            m_tasksView = new ui::TaskListView(m_appServices, m_list->id, {}, this);
            m_tasksView->controller().setCompact(true);
            m_tasksView->controller().setOpenWorkFirst(true);
            m_tasksView->setGroupToday(m_list->isMain);
            // Index 1 lies between the add row and the empty message. Both the view and the
            // message stretch, but onTasks() shows just one of them at a time.
            static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_tasksView, 1);
            m_tasksWatch = connect(&m_appServices.tasksOfListProvider(m_list->id),
                                   &ui::ProviderNotifier::changed, this, &ListSticky::onTasks);
        }
    }
    m_addRow->setVisible(m_list.has_value());
    // Needed for an unchanged id as well: this is how a new name or colour of the same list
    // reaches showBar().
    onTasks();
}

void ListSticky::onTasks()
{
    // The query's own result, so that the view is told which rows a patch replaced.
    std::shared_ptr<const repo::TaskRecords> tasks =
        m_list ? m_appServices.tasksOfListProvider(m_list->id).value().data.shared() : nullptr;
    // An empty result stands in for a missing list or one whose tasks are not read yet, so the
    // code below needs no null check.
    if (!tasks)
        tasks = std::make_shared<const repo::TaskRecords>();
    m_openCount =
        int(std::count_if(tasks->begin(), tasks->end(), [](const db::Task& task) { return !task.done; }));
    // Read now, because the pointer is moved into the view below. Finished tasks count here: with
    // three tasks all done the open count is 0, yet the view stays and the empty message is
    // hidden.
    m_hasTasks = !tasks->empty();
    if (m_tasksView) {
        m_tasksView->setTasks(std::move(tasks));
        m_tasksView->setVisible(m_hasTasks);
    }
    m_empty->setVisible(!m_hasTasks);
    showBar();
}

void ListSticky::showBar()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    if (!m_list)
        m_bar.setTitle(l10n.stickyLoading());
    else
        m_bar.setTitle(m_list->isMain ? l10n.stickyToday() : m_list->name);
    m_bar.setColor(m_list ? m_list->color : defaultListColor);
    m_open->setText(l10n.stickyOpenCount(m_openCount));
}

void ListSticky::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_input->setPlaceholderText(l10n.stickyAddTask());
    m_empty->setText(l10n.stickyEmpty());
    m_addButton->setToolTip(l10n.stickyAddTask());
    showBar();
}

QFuture<void> ListSticky::add()
{
    const QString text = m_input->text().trimmed();
    if (text.isEmpty() || !m_list)
        return QtFuture::makeReadyFuture();
    // Cleared before the write starts, so a second press of Enter finds a blank input and adds
    // nothing. The text is not put back if the write fails.
    m_input->clear();
    repo::NewTask options;
    // Only the day is kept: 14:30 becomes 00:00 of the same date.
    if (m_list->isMain)
        options.scheduledDate = QDateTime(m_appServices.clock().now().date(), QTime(0, 0));
    // The id, text and options are captured by value, so the write does not depend on m_list or
    // the input staying as they are. The continuation drops the created task; a failure still
    // reaches the caller through the returned future.
    return m_appServices
        .write([listId = m_list->id, text, options](repo::Repository& repository) {
            return repository.createTask(listId, text, options);
        })
        .then([](const db::Task&) {});
}

} // namespace tavrik::windows
