/*
 * Shows one task list and wires it to a TaskListController. Clicks on the filter chips and bulk
 * buttons call the controller, and its signals come back here to rebuild the chips, show or hide
 * the bulk bar and offer undo. A language change runs retranslate() at once, while style changes
 * are gathered in changeEvent() and handled together later. The footer sits on the model's last
 * index and is put back there whenever rows are inserted or removed.
 */
#include "features/tasks/task_list_view.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "features/shared/icons.h"
#include "features/tasks/task_row_icons.h"
#include "features/tasks/task_rows_view.h"
#include "features/tasks/undo_bar.h"
#include "l10n/gen/app_localizations.h"
#include "features/shared/button_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// Positions follow the button order set up in the constructor and the tooltip order in
// retranslate(), so the three must change together. The ink is read from the current theme at the
// time of the call, so an icon has to be made again after the colours change.
QIcon bulkIcon(int position)
{
    const QColor ink = AppColors::current().text;
    switch (position) {
    case 0:
        return paintedIcon(
            20, [ink](QPainter& p, const QRectF& box) { drawSelectionMark(p, box, true, ink, ink); });
    case 1:
        return makeIcon(Icon::chevron, ink, 20);
    case 2:
        return makeIcon(Icon::review, ink, 20);
    case 3:
        return paintedIcon(20, [ink](QPainter& p, const QRectF& box) { drawTrash(p, box, ink); });
    default:
        return makeIcon(Icon::close, ink, 20);
    }
}

} // namespace

// Members are initialised in the order the header declares them: m_rows takes a reference to the
// controller and m_chipsLayout needs m_chips, so those declarations must keep their order.
TaskListView::TaskListView(AppServices& appServices, const QString& listId, TaskRowHooks hooks,
                           QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(std::make_unique<TaskListController>(appServices, listId, std::move(hooks)))
    , m_filterBar(new QScrollArea(this))
    , m_chips(new QWidget)
    , m_chipsLayout(new QHBoxLayout(m_chips))
    , m_rows(new TaskRowsView(*m_controller, appServices.timers(), this))
    , m_bulkBar(new QWidget(this))
    , m_selectedLabel(new QLabel(m_bulkBar))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_chipsLayout->setContentsMargins(taskRowInset, 6, taskRowInset, 6);
    m_chipsLayout->setSpacing(6);
    // m_chips was created without a parent; the scroll area takes ownership of it here.
    m_filterBar->setWidget(m_chips);
    m_filterBar->setWidgetResizable(true);
    m_filterBar->setFrameShape(QFrame::NoFrame);
    m_filterBar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_filterBar->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_filterBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The chips' height is known only once they are styled in their window, and changes with the theme.
    m_chips->installEventFilter(this);
    layout->addWidget(m_filterBar);
    layout->addWidget(m_rows, 1);

    m_bulkBar->setObjectName(QStringLiteral("bulkBar"));
    m_bulkBar->setAttribute(Qt::WA_StyledBackground);
    auto* bar = new QHBoxLayout(m_bulkBar);
    bar->setContentsMargins(16, 8, 8, 8);
    QFont bold = m_selectedLabel->font();
    bold.setBold(true);
    // Turns 13 pixels at 96 dpi into points: 13 * 72 / 96 = 9.75.
    bold.setPointSizeF(13 * 72.0 / 96.0);
    m_selectedLabel->setFont(bold);
    m_selectedLabel->setTextFormat(Qt::PlainText);
    bar->addWidget(m_selectedLabel, 1);
    // The order matters: updateBulkBar() disables the first four when nothing is selected, so the
    // action that ends the selection has to stay last. Delete is the one that asks first.
    const std::vector<std::function<void()>> actions{
        [this] { m_controller->bulkDone(); }, [this] { m_controller->bulkMove(); },
        [this] { m_controller->bulkMoveToProject(); }, [this] { confirmBulkDelete(); },
        [this] { m_controller->endSelection(); }};
    for (std::size_t i = 0; i < actions.size(); ++i) {
        auto* button = new QToolButton(m_bulkBar);
        button->setAutoRaise(true);
        button->setIconSize(QSize(20, 20));
        connect(button, &QToolButton::clicked, this, actions[i]);
        bar->addWidget(button);
        m_bulkButtons << button;
    }
    // Keeps clear of the window's bottom edge.
    auto* barHolder = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(barHolder);
    holderLayout->setContentsMargins(8, 4, 8, 10);
    holderLayout->addWidget(m_bulkBar);
    layout->addWidget(barHolder);
    // The holder is hidden rather than the bar itself, so that its margins take no room outside
    // selection mode.
    barHolder->hide();
    connect(m_controller.get(), &TaskListController::selectionChanged, this, [this, barHolder] {
        barHolder->setVisible(m_controller->selecting());
        updateBulkBar();
    });

    // The chips depend both on which tags are in use and on which one is chosen, so either change
    // rebuilds them.
    connect(m_controller.get(), &TaskListController::usedTagsChanged, this, &TaskListView::rebuildFilterBar);
    connect(m_controller.get(), &TaskListController::tagFilterChanged, this, &TaskListView::rebuildFilterBar);
    connect(m_controller.get(), &TaskListController::undoOffered, this,
            [this](const QString& message, const std::function<void()>& undo) {
                showUndo(this, m_controller->l10n(), message, undo, &m_appServices.timers());
            });
    connect(&m_appServices.localizationProvider.read(), &Localization::changed, this,
            &TaskListView::retranslate);
    connect(&m_controller->model(), &QAbstractItemModel::rowsInserted, this, &TaskListView::placeFooter);
    connect(&m_controller->model(), &QAbstractItemModel::rowsRemoved, this, &TaskListView::placeFooter);
    rebuildFilterBar();
    // Gives the bulk buttons their first icons and tooltips and records the bar colours, so it has
    // to come after the loop that creates the buttons.
    retranslate();
}

// Members are destroyed before QWidget deletes its children, so without this delete the rows would
// outlive the controller. Deleting a child also takes it off its parent, so it is not deleted
// twice.
TaskListView::~TaskListView()
{
    // The rows read the controller until they go.
    delete m_rows;
}

void TaskListView::setTasks(std::vector<db::Task> tasks)
{
    m_controller->setTasks(std::move(tasks));
}

void TaskListView::setTasks(TaskListController::SharedTasks tasks)
{
    m_controller->setTasks(std::move(tasks));
}

void TaskListView::setGroupToday(bool groupToday)
{
    m_controller->setGroupToday(groupToday);
}

// Passing null goes back to a plain last row 40 high. With a footer, the height set here is a
// first estimate that eventFilter() corrects once the footer is polished.
void TaskListView::setFooter(QWidget* footer)
{
    // m_footer is a QPointer, so it reads as null if the previous footer has been destroyed
    // meanwhile.
    if (m_footer)
        m_footer->removeEventFilter(this);
    m_footer = footer;
    if (footer)
        footer->installEventFilter(this);
    m_rows->tile().setLastItemHeight(footer ? footer->sizeHint().height() : 40, footer != nullptr);
    placeFooter();
    m_rows->relayout();
}

// Runs on every insertion and removal, since either can change which index is last. A footer
// already in its place is left alone.
void TaskListView::placeFooter()
{
    if (!m_footer)
        return;
    const QModelIndex last = m_controller->model().lastItemIndex();
    if (m_rows->indexWidget(last) != m_footer)
        m_rows->setIndexWidget(last, m_footer);
}

// Chips dropped by a rebuild have lost their parent at once, so they are not listed even while
// their deletion is pending.
QList<QToolButton*> TaskListView::filterChips() const
{
    return m_chips->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// Gives null for a position out of range.
QToolButton* TaskListView::bulkButton(int position) const
{
    return m_bulkButtons.value(position);
}

// With no tags in use the bar is hidden, but the "All" chip is still built.
void TaskListView::rebuildFilterBar()
{
    const auto used = m_controller->usedTags();
    m_filterBar->setVisible(!used.empty());
    // A chip may be the sender of this rebuild: it goes once its click is over.
    while (QLayoutItem* item = m_chipsLayout->takeAt(0)) {
        // The trailing stretch is a layout item without a widget, so for it only the item is
        // deleted.
        if (QWidget* chip = item->widget()) {
            chip->hide();
            chip->setParent(nullptr);
            chip->deleteLater();
        }
        delete item;
    }
    // An empty tagId stands for the "All" chip. Its click hands chooseTagFilter() the filter in
    // force at that moment, read when clicked and not when the chip was built.
    const auto addChip = [this](const QString& text, bool checked, std::optional<QString> tagId) {
        auto* chip = new QToolButton(m_chips);
        chip->setText(buttonText(text));
        chip->setCheckable(true);
        chip->setProperty("chip", true);
        chip->setChecked(checked);
        // Each chip takes its direction from its own text, so a tag name may run against the
        // direction of the interface.
        chip->setLayoutDirection(directionOf(text));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QToolButton::clicked, this,
                [this, tagId] { m_controller->chooseTagFilter(tagId ? tagId : m_controller->tagFilter()); });
        m_chipsLayout->addWidget(chip);
    };
    addChip(m_controller->l10n().taskFilterAll(), !m_controller->tagFilter(), std::nullopt);
    for (const db::Tag& tag : used)
        addChip(tag.name, m_controller->tagFilter() == tag.id, tag.id);
    m_chipsLayout->addStretch(1);
    fitFilterBar();
}

// Two pixels are added to the height the chips ask for: a hint of 40 gives a bar 42 high.
void TaskListView::fitFilterBar()
{
    m_filterBar->setFixedHeight(m_chips->sizeHint().height() + 2);
}

bool TaskListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_chips && event->type() == QEvent::LayoutRequest)
        fitFilterBar();
    // The footer asks for its height only once polished inside the rows, with the look of the
    // application's style sheet; its row follows whatever it asks for then and later.
    if (watched == m_footer && event->type() == QEvent::LayoutRequest &&
        m_footer->sizeHint().height() != m_footer->height()) {
        // Once the footer has been given the height it asks for, the test above fails and later
        // layout requests cause no further relayout.
        m_rows->tile().setLastItemHeight(m_footer->sizeHint().height(), true);
        m_rows->relayout();
    }
    return QWidget::eventFilter(watched, event);
}

// The fifth button stays enabled with nothing selected, so selection mode can still be left.
void TaskListView::updateBulkBar()
{
    const int count = m_controller->selectedCount();
    m_selectedLabel->setText(m_controller->l10n().taskSelectedCount(count));
    for (int i = 0; i < 4; ++i)
        m_bulkButtons[i]->setEnabled(count != 0);
}

// open() returns at once, so the answer arrives through buttonClicked. The count in the question
// is taken when the box opens, while bulkDelete() runs only on the confirming click.
void TaskListView::confirmBulkDelete()
{
    const AppLocalizations& l10n = m_controller->l10n();
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString(),
                                l10n.taskBulkDeleteQuestion(int(m_controller->selectedTasks().size())),
                                QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    // As the only button with the reject role, this one also answers the Escape key.
    box->addButton(l10n.cancel(), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(l10n.taskBulkDelete(), QMessageBox::AcceptRole);
    confirm->setDefault(true);
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* button) {
        if (button == confirm)
            m_controller->bulkDelete();
    });
    box->open();
}

// Serves changes of language and of colours alike, since the icons and the bar background are
// fixed in the palette current at the time.
void TaskListView::retranslate()
{
    const AppLocalizations& l10n = m_controller->l10n();
    const QStringList tips{l10n.taskBulkMarkDone(), l10n.taskBulkMove(), l10n.taskBulkMoveToProject(),
                           l10n.taskBulkDelete(), l10n.taskBulkClose()};
    for (int i = 0; i < m_bulkButtons.size(); ++i) {
        m_bulkButtons[i]->setToolTip(tips[i]);
        m_bulkButtons[i]->setAccessibleName(tips[i]);
        m_bulkButtons[i]->setIcon(bulkIcon(i));
    }
    // changeEvent() compares against this copy to tell a real change of colours from a mere
    // restyling.
    m_barColors = AppColors::current();
    // The selector names the bar itself, so the buttons and the label inside it do not get the
    // background.
    m_bulkBar->setStyleSheet(QStringLiteral("QWidget#bulkBar { background: %1; border-radius: 12px; }")
                                 .arg(m_barColors.accent100.name()));
    updateBulkBar();
    rebuildFilterBar();
}

void TaskListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A change of theme restyles every ancestor in turn, each sending its change down here: the rows and
    // the bars are rebuilt once, after the last: drawn again if the colours changed, else only fitted to
    // the new look (being placed in a window or a pane sends these changes too).
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) &&
        !m_restylePending) {
        m_restylePending = true;
        // The zero timer fires after the changes being delivered now; further ones find the flag
        // set and start no second timer. With this as its context, the call is dropped if the view
        // is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the work, so that a style change arriving from here on can schedule a
            // new round.
            m_restylePending = false;
            m_controller->refresh();
            if (AppColors::current() != m_barColors)
                retranslate();
            else
                fitFilterBar();
        });
    }
}

} // namespace tavrik::ui
