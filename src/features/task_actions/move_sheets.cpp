/*
 * Builds the bottom sheets that move tasks to another list or into a project, and runs the moves.
 * The list sheet is a ListMoveContent, which rebuilds its rows from moveTargets() whenever the
 * search text or the lists change; the project sheet is filled once from projectTargets(). A
 * chosen row closes the sheet first and then starts moveTasksTo() or moveTasksToProject(), which
 * both write through eachInTurn(). The writes run on the AppServices object, so they do not depend
 * on the sheet staying alive.
 */
#include "features/task_actions/move_sheets.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "data/repository/repository.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/prompt_text.h"
#include "features/shared/sheet_entry.h"
#include "features/shared/toast.h"
#include "features/shared/view_only_refusal.h"
#include "features/task_actions/action_icons.h"
#include "l10n/gen/app_localizations.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace tavrik::ui {

namespace {

constexpr int moveDotSize = 12;
constexpr int maxOtherListsUnfocused = 6;
// As the bottom sheet measures itself: room under the content and the window strip kept above it.
constexpr int sheetBottomPadding = 16;
constexpr int sheetTopGap = 48;
constexpr double maxRowsShare = 0.6;

QIcon dotIcon(const QString& hex)
{
    // The pixmap is 24 by 24 device pixels at ratio 2, so the painter works in 12 by 12 logical
    // units and the dot stays sharp on dense screens.
    QPixmap dot(moveDotSize * 2, moveDotSize * 2);
    dot.setDevicePixelRatio(2);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A list or project without a colour gets a neutral grey dot.
    painter.setBrush(hex.isEmpty() ? AppColors::neutral400() : AppColors::fromHex(hex));
    painter.drawEllipse(QRectF(0, 0, moveDotSize, moveDotSize));
    return QIcon(dot);
}

using WriteOne = std::function<QFuture<void>(const db::Task&)>;

// Writes tasks[next], then calls itself with next + 1 once that write has finished, so two writes
// never overlap. With three tasks it runs for 0, 1 and 2 and ends at 3 with a ready future; an
// empty vector ends at once. A failed write skips the continuation, so later tasks are not written
// and the failure reaches the returned future. unwrap() flattens the nested future, so the result
// finishes only after the last write.
QFuture<void> eachInTurn(QObject* context, std::vector<db::Task> tasks, std::size_t next, WriteOne write)
{
    if (next >= tasks.size())
        return QtFuture::makeReadyFuture();
    // Copied out because the vector itself is moved into the continuation.
    const db::Task task = tasks[next];
    return write(task)
        .then(context, [context, tasks = std::move(tasks), next,
                        write] { return eachInTurn(context, tasks, next + 1, write); })
        .unwrap();
}

QLabel* boldHeading(const QString& text, QWidget* parent)
{
    auto* heading = new QLabel(text, parent);
    heading->setObjectName(QStringLiteral("sheetHeading"));
    // Keeps a text with markup characters from being read as rich text.
    heading->setTextFormat(Qt::PlainText);
    heading->setContentsMargins(20, 4, 20, 4);
    heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    return heading;
}

// The list-move sheet: the search field filters the rows at once and keeps its caret.
class ListMoveContent final : public QWidget {
public:
    ListMoveContent(QWidget* context, AppServices& appServices, std::vector<db::Task> tasks)
        : m_context(context)
        , m_appServices(appServices)
        , m_tasks(std::move(tasks))
        , m_search(new QLineEdit(this))
        , m_rows(new SheetColumn(this))
    {
        setObjectName(QStringLiteral("listMoveSheet"));
        const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 4, 0, 0);
        layout->setSpacing(4);
        layout->addWidget(boldHeading(l10n.actionsMoveHeading(), this));
        m_search->setObjectName(QStringLiteral("listSearch"));
        m_search->setPlaceholderText(l10n.actionsSearchLists());
        m_search->addAction(actionIcon(ActionIcon::search, AppColors::neutral500(), 18),
                            QLineEdit::LeadingPosition);
        auto* searchRow = new QWidget(this);
        auto* searchLayout = new QVBoxLayout(searchRow);
        searchLayout->setContentsMargins(20, 0, 20, 4);
        searchLayout->addWidget(m_search);
        layout->addWidget(searchRow);
        layout->addWidget(m_rows, 1);
        connect(m_search, &QLineEdit::textChanged, this, &ListMoveContent::rebuild);
        connect(&appServices.mainListProvider, &ProviderNotifier::changed, this,
                &ListMoveContent::listsChanged);
        connect(&appServices.otherListsProvider, &ProviderNotifier::changed, this,
                &ListMoveContent::listsChanged);
        // The rows are there before the sheet first measures its content.
        rebuild();
    }

    // Opens the sheet once both list queries have answered, so that it opens at its full height.
    void openWhenLoaded(BottomSheet* sheet)
    {
        // Must be set before the waits below, since openSheet() uses m_sheet without a check.
        m_sheet = sheet;
        m_appServices.mainListProvider.whenReady(this, [this](const auto&) {
            m_appServices.otherListsProvider.whenReady(this, [this](const auto&) { openSheet(); });
        });
    }

private:
    // The provider's data is itself optional, so "not loaded yet" and "no main list" both come out
    // as nullopt.
    std::optional<db::TaskList> mainList()
    {
        const auto& value = m_appServices.mainListProvider.value();
        return value.hasData() ? *value.data : std::nullopt;
    }
    std::vector<db::TaskList> otherLists()
    {
        const auto& value = m_appServices.otherListsProvider.value();
        return value.hasData() ? *value.data : std::vector<db::TaskList>{};
    }

    void openSheet()
    {
        m_sheet->open();
        // Counts all other lists, not the filtered rows, so the search text has no say in it.
        if (focusesListSearch(otherLists()))
            m_search->setFocus();
    }

    void listsChanged()
    {
        rebuild();
        // Lists that arrive after the sheet opened grow it to fit them, its bottom edge staying put.
        if (!m_sheet || !m_sheet->isVisible())
            return;
        QFrame* panel = m_sheet->panel();
        // Layouts cache their size hints; without dropping both, the height below could still be
        // that of the old rows.
        layout()->invalidate();
        panel->layout()->invalidate();
        const int wanted = panel->layout()->sizeHint().height() + sheetBottomPadding;
        // With a sheet 800 high and a hint of 500, wanted is 516 and the panel's top lands at 284.
        // A hint of 900 is cut to 752, which leaves the gap of 48 at the top.
        const int height = std::min(wanted, std::max(0, m_sheet->height() - sheetTopGap));
        panel->setGeometry(panel->x(), m_sheet->height() - height, panel->width(), height);
    }

    void rebuild()
    {
        // Starts from scratch on each call: old rows are deleted, then the targets, the "new list"
        // row and a stretch are added. Only the rows are replaced, so the search field keeps its
        // text and caret.
        QWidget* column = m_rows->column();
        for (QWidget* old : column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete old;
        QLayout* layout = column->layout();
        // Clears what the deleted rows leave in the layout, above all the stretch of the last run,
        // which would otherwise pile up.
        while (QLayoutItem* item = layout->takeAt(0))
            delete item;
        const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
        for (const MoveTarget& target :
             moveTargets(mainList(), otherLists(), m_tasks, m_search->text(), l10n)) {
            auto* row = new SheetEntry(dotIcon(target.list.color), target.name, {}, column);
            layout->addWidget(row);
            // The list is captured by value because the targets live only as long as this loop.
            connect(row, &QPushButton::clicked, this, [this, list = target.list] { pick(list); });
        }
        // Added outside the filter, so a search without a match still offers this row.
        auto* newList = new SheetEntry(actionIcon(ActionIcon::plus, AppColors::neutral700()),
                                       l10n.actionsNewList(), {}, column);
        layout->addWidget(newList);
        connect(newList, &QPushButton::clicked, this, [this] { pickNewList(); });
        // Takes up spare height, so that few rows stay together at the top.
        qobject_cast<QVBoxLayout*>(layout)->addStretch(1);
        // The sheet fits its rows up to most of the window; beyond that they scroll.
        const int cap = m_context ? int(m_context->window()->height() * maxRowsShare) : 0;
        int rowsHeight = layout->contentsMargins().top() + layout->contentsMargins().bottom();
        for (SheetEntry* row : column->findChildren<SheetEntry*>(Qt::FindDirectChildrenOnly))
            rowsHeight += row->sizeHint().height();
        // In a window 800 high the cap is 480: rows adding up to 300 ask for 300, rows adding up
        // to 600 ask for 480. Without a context the cap is 0 and no minimum height is forced.
        m_rows->setMinimumHeight(std::min(rowsHeight, cap));
    }

    void pick(const db::TaskList& list)
    {
        AppServices& appServices = m_appServices;
        // The copies are made before close(), so that the work after it reads no member of this
        // content, which may go away with the sheet.
        const std::vector<db::Task> tasks = m_tasks;
        QPointer<QWidget> context = m_context;
        close();
        tellingViewOnly(moveTasksTo(appServices, tasks, list), context, appServices)
            .onFailed([](const std::exception& error) {
                qDebug().noquote() << "tasks: move stopped:" << error.what();
            });
    }

    void pickNewList()
    {
        AppServices* appServices = &m_appServices;
        // Copied before close() for the same reason as in pick(); the chain below runs on long
        // after the sheet has closed.
        const std::vector<db::Task> tasks = m_tasks;
        QPointer<QWidget> context = m_context;
        close();
        if (!context)
            return;
        const AppLocalizations& l10n = appServices->localizationProvider.read().l10n();
        // Asks for a name, creates the list, then moves the tasks into it. The inner unwrap()
        // joins the move to the creation and the outer one joins both to the prompt, so the single
        // onFailed() catches a std::exception from any of the steps.
        promptText(context, l10n, l10n.newListHint(), l10n.newListTitle())
            .then(appServices,
                  [appServices, tasks, context](const std::optional<QString>& name) {
                      // A cancelled prompt or an empty name ends the chain quietly, with no list
                      // made and no task moved.
                      if (!name || name->isEmpty())
                          return QtFuture::makeReadyFuture();
                      return appServices
                          ->write([name = *name](repo::Repository& r) { return r.createList(name); })
                          .then(appServices,
                                [appServices, tasks, context](const db::TaskList& list) {
                                    return tellingViewOnly(moveTasksTo(*appServices, tasks, list), context,
                                                           *appServices);
                                })
                          .unwrap();
                  })
            .unwrap()
            .onFailed([](const std::exception& error) {
                qDebug().noquote() << "tasks: new list not made:" << error.what();
            });
    }

    void close()
    {
        if (m_sheet)
            m_sheet->closeSheet();
    }

    // A guarded pointer, as the widget may be destroyed while the sheet or the name prompt is
    // open.
    QPointer<QWidget> m_context;
    AppServices& m_appServices;
    std::vector<db::Task> m_tasks;
    QLineEdit* m_search;
    SheetColumn* m_rows;
    QPointer<BottomSheet> m_sheet;
};

} // namespace

std::vector<MoveTarget> moveTargets(const std::optional<db::TaskList>& mainList,
                                    const std::vector<db::TaskList>& otherLists,
                                    const std::vector<db::Task>& tasks, const QString& search,
                                    const AppLocalizations& l10n)
{
    std::vector<MoveTarget> candidates;
    // The main list goes by its localized name, so the search matches the text shown and not the
    // stored name.
    if (mainList)
        candidates.push_back({*mainList, l10n.actionsMainListName()});
    for (const db::TaskList& list : otherLists)
        candidates.push_back({list, list.name});
    // Case and outer spaces do not count: " Work " becomes "work" and also finds "Homework". A
    // search of spaces only becomes empty and filters nothing.
    const QString needle = search.trimmed().toLower();
    std::vector<MoveTarget> targets;
    for (MoveTarget& candidate : candidates) {
        if (candidate.list.sharedRole == QLatin1String("viewer"))
            continue;
        // Several tasks may come from different lists, so then no list is left out. With one task
        // in A and one in B, A is offered, and choosing it moves only the task from B because
        // moveTasksTo() skips the other.
        if (tasks.size() == 1 && tasks.front().listId == candidate.list.id)
            continue;
        if (!needle.isEmpty() && !candidate.name.toLower().contains(needle))
            continue;
        // Moved only after every test has passed, as the candidate must not be read afterwards.
        targets.push_back(std::move(candidate));
    }
    return targets;
}

bool focusesListSearch(const std::vector<db::TaskList>& otherLists)
{
    // Six other lists give false, seven give true.
    return int(otherLists.size()) > maxOtherListsUnfocused;
}

std::vector<db::Project> projectTargets(const std::vector<db::Project>& projects)
{
    std::vector<db::Project> targets;
    for (const db::Project& project : projects)
        if (project.status != QLatin1String("completed") && project.sharedRole != QLatin1String("viewer"))
            targets.push_back(project);
    return targets;
}

QFuture<void> moveTasksTo(AppServices& appServices, const std::vector<db::Task>& tasks,
                          const db::TaskList& list)
{
    // Compares the list ids in the tasks as handed over, not as stored now. If all are in the list
    // already, nothing is written and the result is ready at once.
    std::vector<db::Task> moving;
    for (const db::Task& task : tasks)
        if (task.listId != list.id)
            moving.push_back(task);
    AppServices* container = &appServices;
    // The list and the pointer are captured by value because later writes start after this
    // function has returned, when the caller's references may be gone.
    return eachInTurn(&appServices, std::move(moving), 0, [container, list](const db::Task& task) {
        return container->write([task, list](repo::Repository& r) { return r.moveTask(task, list); });
    });
}

QFuture<void> moveTasksToProject(AppServices& appServices, const std::vector<db::Task>& tasks,
                                 const db::Project& project)
{
    AppServices* container = &appServices;
    // Unlike moveTasksTo(), this filters nothing: each task is written, even if it belongs to the
    // project already.
    return eachInTurn(&appServices, tasks, 0, [container, project](const db::Task& task) {
        return container->write(
            [task, project](repo::Repository& r) { return r.moveTaskToProject(task, project); });
    });
}

BottomSheet* showBulkMoveSheet(QWidget* context, AppServices& appServices, const std::vector<db::Task>& tasks)
{
    auto* content = new ListMoveContent(context, appServices, tasks);
    auto* sheet = new BottomSheet(context, content);
    // Opening waits for both list providers, so the returned sheet may not be visible yet.
    content->openWhenLoaded(sheet);
    return sheet;
}

BottomSheet* showMoveSheet(QWidget* context, AppServices& appServices, const db::Task& task)
{
    // Passing exactly one task makes moveTargets() leave out that task's own list.
    return showBulkMoveSheet(context, appServices, {task});
}

BottomSheet* showMoveToProjectSheet(QWidget* context, AppServices& appServices,
                                    const std::vector<db::Task>& tasks)
{
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("projectMoveSheet"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(boldHeading(l10n.taskBulkMoveToProject(), content));
    // One task is named by its title, at most two lines long; any other number is shown as a
    // count.
    if (tasks.size() == 1) {
        auto* title = new BidiText(tasks.front().title, content);
        title->setMaxLines(2);
        title->setContentsMargins(20, 0, 20, 6);
        layout->addWidget(title);
    } else {
        auto* count = new QLabel(l10n.taskSelectedCount(int(tasks.size())), content);
        count->setContentsMargins(20, 0, 20, 6);
        layout->addWidget(count);
    }
    auto* sheet = new BottomSheet(context, content);
    // The toast comes after the last write, when this widget may be gone, so it is held by a
    // guarded pointer.
    QPointer<QWidget> caller(context);
    AppServices* container = &appServices;
    // The rows are filled once the projects have loaded, so that "none yet" is never said too early.
    const auto fillAndOpen = [=] {
        // This runs after the surrounding function may have returned, so everything it uses was
        // captured by value, the tasks included.
        const AppLocalizations& texts = container->localizationProvider.read().l10n();
        const auto& projectsValue = container->projectsProvider.value();
        const std::vector<db::Project> targets =
            projectTargets(projectsValue.hasData() ? *projectsValue.data : std::vector<db::Project>{});
        // Also true when projects exist but all are completed or shared as viewer.
        if (targets.empty()) {
            auto* none = new QLabel(texts.actionsNoProjects(), content);
            none->setObjectName(QStringLiteral("noProjects"));
            none->setContentsMargins(20, 8, 20, 16);
            setThemedStyleSheet(none, [](const AppPalette& colors) {
                return QStringLiteral("font-size: 13px; color: %1;").arg(colors.neutral500.name());
            });
            layout->addWidget(none);
        }
        auto* rows = new SheetColumn(content);
        layout->addWidget(rows, 1);
        for (const db::Project& project : targets) {
            auto* row = new SheetEntry(dotIcon(project.color), project.name, {}, rows->column());
            rows->column()->layout()->addWidget(row);
            // The row's handler copies the project, since the targets are gone by the time of a
            // click. It is connected with the sheet as context, so it ends with the sheet.
            QObject::connect(row, &QPushButton::clicked, sheet, [=] {
                sheet->closeSheet();
                // The success step runs only if the moves did not fail; a failure passes over it
                // to onFailed(), so no toast claims a move that stopped halfway. Tasks written
                // before the failure stay moved.
                tellingViewOnly(moveTasksToProject(*container, tasks, project), caller, *container)
                    .then(
                        container,
                        [caller, container, name = project.name] {
                            if (caller)
                                Toast::show(
                                    caller,
                                    container->localizationProvider.read().l10n().actionsMovedToProject(name),
                                    {}, Toast::defaultDuration, &container->timers());
                        })
                    .onFailed([](const std::exception& error) {
                        qDebug().noquote() << "tasks: move to project stopped:" << error.what();
                    });
            });
        }
        qobject_cast<QVBoxLayout*>(rows->column()->layout())->addStretch(1);
        sheet->open();
    };
    // Nothing here listens for later project changes, unlike the list sheet, which follows its
    // providers while open.
    appServices.projectsProvider.whenReady(sheet, [fillAndOpen](const auto&) { fillAndOpen(); });
    return sheet;
}

} // namespace tavrik::ui
