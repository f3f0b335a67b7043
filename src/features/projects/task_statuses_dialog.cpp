/*
 * Edits the names of a project's task states in a list of line edits and, on saving, passes them
 * on as one JSON array or as no value at all. m_names is the working copy: add(), removeAt() and
 * backToSimple() change it and then call rebuild(), which lays the rows out anew and ends in
 * fitToColumn() to size the window. An empty list stands for the simple mode. save() reads the
 * fields back and accepts the dialog once the write has succeeded. showTaskStatusesDialog()
 * creates and opens the dialog and returns a future for its end.
 */
#include "features/projects/task_statuses_dialog.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "data/repository/project_task_states.h"
#include "data/repository/repository_support.h"
#include "features/project_tasks/project_icons.h"
#include "features/projects/project_screen_controller.h"
#include "features/shared/icons.h"
#include "features/shared/toast.h"
#include "l10n/gen/app_localizations.h"
#include "platform/json.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// Returned by reference, so that showTaskStatusesDialog() can assign to it. The QPointer turns
// null by itself when the dialog is deleted.
QPointer<TaskStatusesDialog>& shownStatusesDialog()
{
    static QPointer<TaskStatusesDialog> shown;
    return shown;
}

constexpr int statusesContentWidth = 380;
// Kept free above and below the dialog on a screen too short for all its states.
constexpr int screenMargin = 48;

// As wide as the column with room for its scroll bar beside it, and as tall as the column: the dialog
// opens showing every control, and scrolls only where the screen is too short for them.
class ColumnScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        // The explanation wraps, so the height depends on the width and is asked for at the fixed
        // content width. heightForWidth() gives -1 when the layout has no such dependence; then
        // the plain size hint serves, or 0 before a widget is set.
        const int wrapped = widget() ? widget()->heightForWidth(statusesContentWidth) : -1;
        const int height = wrapped >= 0 ? wrapped : widget() ? widget()->sizeHint().height() : 0;
        return {statusesContentWidth + verticalScrollBar()->sizeHint().width(), height};
    }
    // The width may not shrink below the column and its scroll bar, since the horizontal bar is
    // switched off and a cut-off part could not be reached. The height stays the base class's
    // small minimum, which is what lets the column scroll.
    QSize minimumSizeHint() const override
    {
        return {statusesContentWidth + verticalScrollBar()->sizeHint().width(),
                QScrollArea::minimumSizeHint().height()};
    }
};

// The field has no parent yet: the caller puts it into m_names, and the next rebuild() gives it a
// row to live in.
QLineEdit* nameField(const QString& text, const QString& hint)
{
    auto* field = new QLineEdit(text);
    field->setPlaceholderText(hint);
    new AutoDirection(field);
    return field;
}

} // namespace

TaskStatusesDialog::TaskStatusesDialog(AppServices& appServices, const db::Project& project, QWidget* parent)
    : QDialog(parent)
    , m_appServices(appServices)
    , m_project(project)
{
    setObjectName(QStringLiteral("taskStatusesDialog"));
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    auto* page = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    QFont big = m_title->font();
    big.setPixelSize(18);
    big.setBold(true);
    m_title->setFont(big);
    page->addWidget(m_title);
    m_scroll = new ColumnScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setFixedWidth(statusesContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    m_explain = new QLabel(content);
    m_explain->setTextFormat(Qt::PlainText);
    m_explain->setWordWrap(true);
    m_explain->setObjectName(QStringLiteral("secondaryText"));
    column->addWidget(m_explain);
    column->addSpacing(10);
    m_simple = new QLabel(content);
    m_simple->setTextFormat(Qt::PlainText);
    column->addWidget(m_simple);
    m_rowsBox = new QWidget(content);
    m_rows = new QVBoxLayout(m_rowsBox);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    column->addWidget(m_rowsBox);
    m_add = new QPushButton(content);
    m_add->setObjectName(QStringLiteral("addState"));
    m_add->setFlat(true);
    m_add->setIcon(shapeIcon(R"(<path d="M12 5v14M5 12h14"/>)", AppColors::current().accent, 16));
    connect(m_add, &QPushButton::clicked, this, &TaskStatusesDialog::add);
    column->addWidget(m_add, 0, Qt::AlignLeading);
    m_back = new QPushButton(content);
    m_back->setObjectName(QStringLiteral("backToSimple"));
    m_back->setFlat(true);
    connect(m_back, &QPushButton::clicked, this, &TaskStatusesDialog::backToSimple);
    column->addWidget(m_back, 0, Qt::AlignLeading);
    column->addStretch(1);
    m_scroll->setWidget(content);
    // The column lies on the dialog itself, not on a panel of the window's colour.
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the widget's background filling on.
    content->setAutoFillBackground(false);
    page->addWidget(m_scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("filledButton"));
    connect(m_save, &QPushButton::clicked, this, &TaskStatusesDialog::save);
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    page->addLayout(actions);

    // One field for each stored name, in order; no names opens the dialog in the simple mode. The
    // fields must exist before retranslate() below, whose rebuild() puts them into rows.
    for (const QString& name : repo::projectStatusList(project.taskStatuses))
        m_names.append(nameField(name, l10n.statusesStateName()));
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &TaskStatusesDialog::retranslate);
    retranslate();
}

// Also runs once from the constructor to set the first texts. What the user has typed stays as it
// is; only the placeholders change. The row tooltips and the add button's text are set by
// rebuild().
void TaskStatusesDialog::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    setWindowTitle(l10n.projectTaskStatuses());
    m_title->setText(l10n.projectTaskStatuses());
    m_explain->setText(l10n.statusesExplain());
    m_simple->setText(l10n.statusesSimple());
    m_back->setText(l10n.statusesBackToSimple());
    m_cancel->setText(l10n.cancel());
    m_save->setText(l10n.save());
    for (QLineEdit* field : m_names)
        field->setPlaceholderText(l10n.statusesStateName());
    rebuild();
}

void TaskStatusesDialog::rebuild()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    // The fields survive; only the rows around them are made again.
    for (QLineEdit* field : m_names)
        field->setParent(nullptr);
    // Deleting a row deletes its children too, so the fields had to be detached first, or m_names
    // would be left with dangling pointers.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_names.size(); ++i) {
        // The last state is the one that means done, so the tick follows the end of the list: with
        // a fourth state added, the third goes back to an empty circle.
        const bool last = i == m_names.size() - 1;
        auto* row = new QWidget(m_rowsBox);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* icon = new QLabel(row);
        icon->setPixmap(shapePixmap(last ? projectIcons::circleTick : projectIcons::circle,
                                    last ? AppColors::accent700() : AppColors::neutral400(), 16,
                                    devicePixelRatioF()));
        line->addWidget(icon);
        m_names[i]->setParent(row);
        line->addWidget(m_names[i], 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("deleteState"));
        remove->setAutoRaise(true);
        remove->setIcon(makeIcon(Icon::close, AppColors::neutral500(), 16));
        remove->setToolTip(l10n.statusesDelete());
        // Holds on to the field and looks up its position at the click. Should it no longer be
        // listed, indexOf() gives -1, which removeAt() ignores.
        connect(remove, &QToolButton::clicked, this,
                [this, field = m_names[i]] { removeAt(int(m_names.indexOf(field))); });
        line->addWidget(remove);
        m_rows->addWidget(row);
        // Shown now rather than at the layout's next turn, so that the dialog is measured with it.
        row->show();
    }
    m_simple->setVisible(m_names.isEmpty());
    // The same button leaves the simple mode and adds a further state; add() makes the same
    // distinction by whether the list is empty.
    m_add->setText(m_names.isEmpty() ? l10n.statusesUseCustom() : l10n.statusesAdd());
    m_add->setEnabled(m_names.size() < maxStates);
    m_back->setVisible(!m_names.isEmpty());
    fitToColumn();
}

// Measures from the inside out: the style is applied first because fonts affect sizes, then the
// content takes its size, the scroll area drops its old hint and the layout is worked out again.
// Only then does sizeHint() reflect the present rows.
void TaskStatusesDialog::fitToColumn()
{
    ensurePolished();
    m_scroll->widget()->adjustSize();
    m_scroll->updateGeometry();
    layout()->activate();
    // Grows with the states as far as the screen allows; beyond that the column scrolls.
    const QSize wanted = sizeHint();
    const int room = screen()->availableGeometry().height() - 2 * screenMargin;
    // With 1080 pixels available, room is 984: a wanted height of 600 is kept and one of 1100
    // becomes 984. The minimum is applied last and so wins on a very short screen.
    resize(wanted.width(), std::max(minimumSizeHint().height(), std::min(wanted.height(), room)));
}

void TaskStatusesDialog::add()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    if (m_names.size() >= maxStates)
        return;
    // Leaving the simple mode starts with three ready names in the current language, so there is a
    // list that can be saved at once. Afterwards they are ordinary text and don't follow a change
    // of language.
    if (m_names.isEmpty()) {
        for (const QString& name : {l10n.statusesToDo(), l10n.statusesInProgress(), l10n.statusesDone()})
            m_names.append(nameField(name, l10n.statusesStateName()));
    } else {
        m_names.append(nameField({}, l10n.statusesStateName()));
    }
    rebuild();
    // Focus is given after rebuild(), since moving a field to another parent would lose it again.
    if (!m_names.isEmpty())
        m_names.last()->setFocus();
}

// Removing the only field left leads back to the simple mode. Going from two to one is allowed
// here; save() is what turns a single name down.
void TaskStatusesDialog::removeAt(int index)
{
    if (index < 0 || index >= m_names.size())
        return;
    delete m_names.takeAt(index);
    rebuild();
}

void TaskStatusesDialog::backToSimple()
{
    // The list owns no widgets, so the fields are deleted before it is cleared. Each leaves its
    // row on deletion, and rebuild() then removes the empty rows.
    qDeleteAll(m_names);
    m_names.clear();
    rebuild();
}

// Blank fields are left out and names are trimmed: "To do", " " and " Done " are saved as ["To
// do","Done"]. Exactly one name is refused with a toast and the dialog stays open, while none at
// all is valid and means the simple mode.
void TaskStatusesDialog::save()
{
    if (m_saving)
        return;
    QStringList names;
    for (QLineEdit* field : m_names) {
        const QString name = field->text().trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    if (names.size() == 1) {
        Toast::show(this, m_appServices.localizationProvider.read().l10n().statusesTooFew(), {},
                    Toast::defaultDuration, &m_appServices.timers());
        return;
    }
    // Stays without a value when no name is left, which differs from storing an empty array. The
    // JSON library does the quoting, so names may contain quotes or backslashes.
    std::optional<QString> statuses;
    if (!names.isEmpty()) {
        Json array = Json::array();
        for (const QString& name : names)
            array.push_back(name.toStdString());
        statuses = QString::fromStdString(array.dump());
    }
    // Keeps a second press from starting another write while this one runs. Success closes the
    // dialog; failure clears the flag, so the user can try again with the fields untouched.
    m_saving = true;
    QPointer<TaskStatusesDialog> self(this);
    ProjectScreenController::setTaskStatuses(m_appServices, m_project.id, statuses)
        .then(this,
              [self] {
                  if (self)
                      self->accept();
              })
        .onFailed(this, [self] {
            if (self)
                self->m_saving = false;
        });
}

TaskStatusesDialog* openTaskStatusesDialog()
{
    return shownStatusesDialog();
}

// Returns at once, because open() doesn't block. The future finishes on saving and on cancelling
// alike and doesn't tell which it was.
QFuture<void> showTaskStatusesDialog(QWidget* context, AppServices& appServices, const db::Project& project)
{
    // The promise is shared because the connected lambda has to keep it alive after this function
    // returns. If the dialog goes without emitting finished, the last reference goes with it and
    // QPromise cancels the future.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* dialog = new TaskStatusesDialog(appServices, project, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    shownStatusesDialog() = dialog;
    QObject::connect(dialog, &QDialog::finished, dialog, [promise](int) { promise->finish(); });
    dialog->open();
    return promise->future();
}

} // namespace tavrik::ui
