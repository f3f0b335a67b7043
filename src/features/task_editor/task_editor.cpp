/*
 * Builds the form for one task and keeps it in step with a TaskEditorController, which holds the
 * field values. User input goes from a widget to a controller setter, and the controller's change
 * signals come back through one sync method that writes the values into the widgets and then
 * renews all texts. The form is built empty and stays hidden behind a loading area until the
 * controller reports the task as loaded; only then are the views that need the task itself
 * created. A separate layout step moves the side panel beside or below the form as the width
 * changes.
 */
#include "features/task_editor/task_editor.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/attachments/attachments_bar.h"
#include "features/attachments/media_video.h"
#include "features/media/media_image.h"
#include "features/shared/async_view.h"
#include "features/shared/date_picker.h"
#include "features/shared/icons.h"
#include "features/shared/time_picker.h"
#include "features/shared/toast.h"
#include "features/shared/wheel_guard.h"
#include "features/tags/tag_picker.h"
#include "features/task_editor/editor_icons.h"
#include "features/task_editor/editor_providers.h"
#include "features/task_editor/line_fit.h"
#include "features/task_editor/names_editor.h"
#include "features/task_editor/relative_ago.h"
#include "features/task_editor/sub_task_editor.h"
#include "features/shared/priority_flag.h"
#include "l10n/formatting_locale.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int sidePanelWidth = 340;
constexpr int sidePanelHeight = 380;
constexpr int loadingHeight = 120;

// The position in this list is also the row in the repeat box: retranslate names the rows by
// number and syncFromController looks the row up here. "weekdays", for example, is row 2 in all
// three places, so a new value needs a matching text at the same index.
const QStringList recurrences{QStringLiteral("none"), QStringLiteral("daily"), QStringLiteral("weekdays"),
                              QStringLiteral("weekly")};

QFrame* editorDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    setThemedStyleSheet(line, [](const AppPalette& colors) {
        return QStringLiteral("color: %1;").arg(colors.divider.name());
    });
    line->setFixedHeight(1);
    return line;
}

// The chips are checkable so that a QButtonGroup can show one of them as chosen. Auto-default is
// off because inside a dialog Enter could otherwise press a chip.
QPushButton* makeChip(QWidget* parent, const char* objectName)
{
    auto* chip = new QPushButton(parent);
    chip->setObjectName(QString::fromLatin1(objectName));
    chip->setProperty("chip", true);
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

// A priority for which priorityColor gives no value is drawn in neutral grey.
QColor priorityColour(int priority)
{
    return priorityColor(priority).value_or(AppColors::neutral400());
}

// Only a field whose text differs is set: the echo of what the user types leaves the caret alone. The
// change signal is not blocked, so the field's direction follows the new text.
void setTextIfDifferent(QPlainTextEdit* field, const QString& text)
{
    if (field->toPlainText() != text)
        field->setPlainText(text);
}

} // namespace

// The controller comes first among the created objects because buildForm connects to it and asks
// it for the task id. The fields must exist before retranslate and arrange run at the end, as both
// use them without a null check.
TaskEditor::TaskEditor(AppServices& appServices, const QString& taskId, bool fullPage,
                       SidePanelMaker sidePanel, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_localization(appServices.localizationProvider.read())
    , m_controller(new TaskEditorController(TaskEditorController::servicesOf(appServices), taskId, this))
    , m_makeSidePanel(std::move(sidePanel))
    , m_fullPage(fullPage)
    , m_body(new QWidget(this))
    , m_bodyLayout(new QHBoxLayout(m_body))
    , m_scroll(new QScrollArea(m_body))
    , m_scrollContent(new QWidget(m_scroll))
    , m_scrollLayout(new QVBoxLayout(m_scrollContent))
    , m_panelDivider(new QWidget(m_body))
    , m_sidePanelSlot(new QWidget(m_body))
    , m_save(new QPushButton(this))
{
    setObjectName(QStringLiteral("taskEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* loading = new BusyPage(28, this);
    loading->setObjectName(QStringLiteral("loadingArea"));
    loading->setFixedHeight(loadingHeight);
    layout->addWidget(loading);

    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollLayout->setContentsMargins(20, 12, 20, 16);
    m_scrollLayout->setSpacing(0);
    m_scroll->setWidget(m_scrollContent);
    // The filter sees the layout requests of the scrolled content, which is how a growing or
    // shrinking form leads to preferredHeightChanged.
    m_scrollContent->installEventFilter(this);
    m_form = buildForm();
    m_panelDivider->setObjectName(QStringLiteral("sidePanelDivider"));
    setThemedStyleSheet(m_panelDivider, [](const AppPalette& colors) {
        return QStringLiteral("background: %1;").arg(colors.divider.name());
    });
    m_sidePanelSlot->setObjectName(QStringLiteral("sidePanelSlot"));
    auto* panelLayout = new QVBoxLayout(m_sidePanelSlot);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // The body stays hidden until onLoaded; preferredHeight also uses this to tell the loading
    // state from the finished form.
    m_body->hide();
    layout->addWidget(m_body, 1);

    layout->addWidget(editorDivider(this));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 10, 20, 12);
    footer->addStretch(1);
    m_save->setObjectName(QStringLiteral("filledButton"));
    // There is nothing to save before the task is loaded; onLoaded turns the button on.
    m_save->setEnabled(false);
    m_save->setAutoDefault(false);
    footer->addWidget(m_save);
    layout->addLayout(footer);

    connect(m_save, &QPushButton::clicked, this, &TaskEditor::save);
    connect(m_controller, &TaskEditorController::loaded, this, &TaskEditor::onLoaded);
    connect(m_controller, &TaskEditorController::missing, this, &TaskEditor::closeRequested);
    connect(m_controller, &TaskEditorController::fieldsChanged, this, &TaskEditor::syncFromController);
    connect(m_controller, &TaskEditorController::fieldsReplaced, this, &TaskEditor::syncFromController);
    // The loading check keeps Save disabled if the saving state changes before a task is there.
    connect(m_controller, &TaskEditorController::savingChanged, this,
            [this](bool saving) { m_save->setEnabled(!saving && !m_controller->isLoading()); });
    connect(m_controller, &TaskEditorController::saved, this, &TaskEditor::closeRequested);
    // After a failed save the editor stays open with its fields as they are, since only saved and
    // missing are tied to closeRequested.
    connect(m_controller, &TaskEditorController::saveFailed, this, [this] {
        Toast::show(this, m_localization.l10n().taskSaveFailed(), {}, Toast::defaultDuration,
                    &m_appServices.timers());
    });
    connect(&m_localization, &Localization::changed, this, &TaskEditor::retranslate);
    retranslate();
    arrange();
    // Started from the event loop, so that whoever makes the editor has connected to closeRequested
    // before a missing task can ask for it.
    QMetaObject::invokeMethod(m_controller, &TaskEditorController::load, Qt::QueuedConnection);
}

// Creates an empty caption and appends it to m_captions. The text comes later from retranslate,
// purely by position, so the order of calls in buildForm must match the list there. The fourth
// call, above the checklist, has index 3 and so gets the checklist caption.
QLabel* TaskEditor::caption(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    setThemedStyleSheet(label, [](const AppPalette& colors) {
        return QStringLiteral("color: %1; font-size: 12px; font-weight: 600; margin-top: 14px;")
            .arg(colors.neutral500.name());
    });
    m_captions << label;
    return label;
}

// Creates the fields from top to bottom without texts or values and connects them to the
// controller; retranslate and syncFromController fill them in. The media and attachment slots are
// only empty containers here, because their views need the loaded task.
QWidget* TaskEditor::buildForm()
{
    auto* form = new QWidget(m_scrollContent);
    form->setObjectName(QStringLiteral("taskForm"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_mediaSlot = new QWidget(form);
    m_mediaSlot->setObjectName(QStringLiteral("mediaSlot"));
    // A layout created with a widget as its parent installs itself on that widget, so it needs no
    // variable and is reached through layout() later.
    new QVBoxLayout(m_mediaSlot);
    m_mediaSlot->layout()->setContentsMargins(0, 0, 0, 0);
    m_mediaSlot->hide();
    column->addWidget(m_mediaSlot);

    m_title = new QPlainTextEdit(form);
    m_title->setObjectName(QStringLiteral("taskTitle"));
    m_title->setTabChangesFocus(true);
    QFont big = m_title->font();
    big.setPixelSize(17);
    big.setWeight(QFont::DemiBold);
    m_title->setFont(big);
    new AutoDirection(m_title);
    fitToLines(m_title, 1, 3);
    column->addWidget(m_title);

    m_info = new QLabel(form);
    m_info->setObjectName(QStringLiteral("taskInfo"));
    m_info->setTextFormat(Qt::PlainText);
    m_info->setWordWrap(true);
    setThemedStyleSheet(m_info, [](const AppPalette& colors) {
        return QStringLiteral("color: %1; font-size: 12px;").arg(colors.neutral500.name());
    });
    column->addWidget(m_info);

    column->addWidget(caption(form));
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    m_status = new QButtonGroup(form);
    auto* open = makeChip(form, "statusOpen");
    auto* done = makeChip(form, "statusDone");
    m_status->addButton(open, 0);
    m_status->addButton(done, 1);
    statusRow->addWidget(open);
    statusRow->addWidget(done);
    statusRow->addStretch(1);
    column->addLayout(statusRow);
    // The button ids are the done state, 0 for open and 1 for done. idClicked comes only from a
    // user's click, so the setChecked calls in syncFromController do not write back to the
    // controller.
    connect(m_status, &QButtonGroup::idClicked, this, [this](int id) { m_controller->setDone(id == 1); });

    column->addWidget(caption(form));
    m_names = new NamesEditor(
        EditorProviders::of(m_appServices).peopleProvider, m_localization,
        [this](const QStringList& names) { m_controller->setAssignees(names); }, {}, form);
    column->addWidget(m_names);

    column->addWidget(caption(form));
    m_description = new QPlainTextEdit(form);
    m_description->setObjectName(QStringLiteral("taskDescription"));
    m_description->setTabChangesFocus(true);
    new AutoDirection(m_description);
    fitToLines(m_description, 3, 8);
    column->addWidget(m_description);

    column->addWidget(caption(form));
    // The checklist is given only the task id, which the controller knows before loading. It
    // stores its changes through its own services, so they do not wait for Save.
    m_checklist = new SubTaskEditor(SubTaskEditor::servicesOf(m_appServices, m_controller->taskId()),
                                    m_localization, form);
    column->addWidget(m_checklist);

    column->addWidget(caption(form));
    auto* priorityRow = new QHBoxLayout;
    priorityRow->setSpacing(6);
    m_priority = new QButtonGroup(form);
    // Each chip's group id is its priority, which lets idClicked pass the value straight on and
    // lets priorityChip find the button by it. The loop only sets the order on screen, from 3 down
    // to 0.
    for (int value : {3, 2, 1, 0}) {
        auto* chip = makeChip(form, "priorityChip");
        chip->setProperty("priority", value);
        chip->setIcon(
            editorIcon(value == 0 ? EditorIcon::flag : EditorIcon::flagFilled, priorityColour(value), 16));
        m_priority->addButton(chip, value);
        priorityRow->addWidget(chip);
    }
    priorityRow->addStretch(1);
    column->addLayout(priorityRow);
    connect(m_priority, &QButtonGroup::idClicked, this,
            [this](int value) { m_controller->setPriority(value); });

    column->addWidget(caption(form));
    m_tags = new TagPicker(
        TagPicker::servicesOf(m_appServices), m_localization,
        [this](const QStringList& ids) { m_controller->setTagIds(ids); }, form);
    column->addWidget(m_tags);

    // This caption is kept in a member as well because it is hidden and shown together with the
    // attachments slot. It still takes its place in m_captions.
    m_attachmentsCaption = caption(form);
    column->addWidget(m_attachmentsCaption);
    m_attachmentsSlot = new QWidget(form);
    m_attachmentsSlot->setObjectName(QStringLiteral("attachmentsSlot"));
    new QVBoxLayout(m_attachmentsSlot);
    m_attachmentsSlot->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_attachmentsSlot);
    m_attachmentsCaption->hide();
    m_attachmentsSlot->hide();

    column->addWidget(caption(form));
    m_repeat = new QComboBox(form);
    m_repeat->setObjectName(QStringLiteral("repeatBox"));
    takeWheelOnlyWhenFocused(m_repeat);
    // The rows start without text and carry the recurrence value as item data. The handler below
    // reads that data, so the stored value does not depend on the language shown.
    for (const QString& value : recurrences)
        m_repeat->addItem(QString(), value);
    column->addWidget(m_repeat);
    // activated comes only from a choice by the user, not from setCurrentIndex.
    connect(m_repeat, &QComboBox::activated, this,
            [this](int index) { m_controller->setRecurrence(m_repeat->itemData(index).toString()); });

    m_sourceNote = new QLabel(form);
    m_sourceNote->setObjectName(QStringLiteral("repeatSourceNote"));
    m_sourceNote->setTextFormat(Qt::PlainText);
    m_sourceNote->setWordWrap(true);
    setThemedStyleSheet(m_sourceNote, [](const AppPalette& colors) {
        return QStringLiteral("color: %1; font-size: 12px;").arg(colors.neutral500.name());
    });
    m_sourceNote->hide();
    column->addWidget(m_sourceNote);

    m_remind = new QCheckBox(form);
    m_remind->setObjectName(QStringLiteral("remindBox"));
    column->addWidget(m_remind);
    // Unlike idClicked and activated, toggled also fires when code changes the state, so
    // syncFromController has to block it.
    connect(m_remind, &QCheckBox::toggled, this, [this](bool on) { m_controller->setRemind(on); });

    m_reminderRow = new QWidget(form);
    auto* reminderLayout = new QHBoxLayout(m_reminderRow);
    reminderLayout->setContentsMargins(0, 0, 0, 0);
    reminderLayout->setSpacing(8);
    m_date = new QPushButton(m_reminderRow);
    m_date->setObjectName(QStringLiteral("reminderDate"));
    m_date->setIcon(makeIcon(Icon::calendar, AppColors::neutral700(), 16));
    m_time = new QPushButton(m_reminderRow);
    m_time->setObjectName(QStringLiteral("reminderTime"));
    m_time->setIcon(editorIcon(EditorIcon::clock, AppColors::neutral700(), 16));
    for (QPushButton* button : {m_date, m_time}) {
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        reminderLayout->addWidget(button, 1);
    }
    column->addWidget(m_reminderRow);
    connect(m_date, &QPushButton::clicked, this, &TaskEditor::pickDate);
    connect(m_time, &QPushButton::clicked, this, &TaskEditor::pickTime);

    // Each edit goes to the controller at once. When the same text comes back through
    // syncFromController, setTextIfDifferent finds no difference and the loop ends there.
    connect(m_title, &QPlainTextEdit::textChanged, this,
            [this] { m_controller->setTitle(m_title->toPlainText()); });
    connect(m_description, &QPlainTextEdit::textChanged, this,
            [this] { m_controller->setDescription(m_description->toPlainText()); });
    return form;
}

// The cast holds because only buttons from makeChip are added to this group.
QPushButton* TaskEditor::statusChip(bool done) const
{
    return static_cast<QPushButton*>(m_status->button(done ? 1 : 0));
}

// Gives null for a priority outside 0 to 3, as the group has no button with such an id.
// syncFromController uses the result directly and so relies on the controller's priority being in
// that range.
QPushButton* TaskEditor::priorityChip(int priority) const
{
    return static_cast<QPushButton*>(m_priority->button(priority));
}

void TaskEditor::setWide(bool wide)
{
    // Resizing calls this many times in a row; only a real switch between the two arrangements
    // rebuilds the layouts.
    if (wide == m_wide)
        return;
    m_wide = wide;
    arrange();
}

void TaskEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The page measures its whole window, not its own width: 759 gives the narrow arrangement, 760
    // the wide one. Outside a page, m_wide changes only through setWide called from elsewhere.
    if (m_fullPage)
        setWide(window()->width() >= wideFrom);
}

// Wide: the scrolling form, a vertical line and the side panel beside it. Narrow: one scrolling column
// with the side panel under the form.
void TaskEditor::arrange()
{
    // The slot is empty until fillSlots has put a panel in it, and stays empty if no panel is
    // made. The divider and the slot are then hidden in both arrangements.
    const bool hasPanel = m_sidePanelSlot->layout()->count() > 0;
    // Removing a widget from a layout that does not hold it does nothing, so the same lines serve
    // the first call and a switch in either direction.
    m_scrollLayout->removeWidget(m_form);
    m_scrollLayout->removeWidget(m_panelDivider);
    m_scrollLayout->removeWidget(m_sidePanelSlot);
    m_bodyLayout->removeWidget(m_scroll);
    m_bodyLayout->removeWidget(m_panelDivider);
    m_bodyLayout->removeWidget(m_sidePanelSlot);
    // The stretch or spacing of the previous arrangement is not a widget and is still in the
    // layout. Without this loop each switch would leave another one behind. takeAt hands over
    // ownership, so the item must be deleted here; the widgets are not affected.
    while (QLayoutItem* item = m_scrollLayout->takeAt(0))
        delete item;

    m_scrollLayout->addWidget(m_form);
    m_bodyLayout->addWidget(m_scroll, 1);
    if (m_wide) {
        m_scrollLayout->addStretch(1);
        // setParent hides a widget, even one that was visible, which is why the visibility is set
        // again at the very end.
        m_panelDivider->setParent(m_body);
        m_sidePanelSlot->setParent(m_body);
        m_panelDivider->setFixedSize(1, QWIDGETSIZE_MAX);
        m_panelDivider->setMinimumHeight(0);
        m_sidePanelSlot->setFixedWidth(sidePanelWidth);
        // Lifts the fixed height left by the narrow arrangement; otherwise the panel would stay
        // 380 high beside a taller form.
        m_sidePanelSlot->setMinimumHeight(0);
        m_sidePanelSlot->setMaximumHeight(QWIDGETSIZE_MAX);
        m_bodyLayout->addWidget(m_panelDivider);
        m_bodyLayout->addWidget(m_sidePanelSlot);
    } else {
        m_panelDivider->setParent(m_scrollContent);
        m_sidePanelSlot->setParent(m_scrollContent);
        // Here the height is fixed and the width set free again, since the wide arrangement had
        // pinned the divider to 1 and the panel to 340.
        m_panelDivider->setFixedHeight(1);
        m_panelDivider->setMinimumWidth(0);
        m_panelDivider->setMaximumWidth(QWIDGETSIZE_MAX);
        m_sidePanelSlot->setFixedHeight(sidePanelHeight);
        m_sidePanelSlot->setMinimumWidth(0);
        m_sidePanelSlot->setMaximumWidth(QWIDGETSIZE_MAX);
        m_scrollLayout->addSpacing(12);
        m_scrollLayout->addWidget(m_panelDivider);
        m_scrollLayout->addWidget(m_sidePanelSlot);
    }
    m_panelDivider->setVisible(hasPanel);
    m_sidePanelSlot->setVisible(hasPanel);
}

// The order matters: the slots and fields are filled while the body is still hidden, so the form
// appears complete. The body must be shown before preferredHeightChanged is sent, because
// preferredHeight would otherwise still answer with the height of the loading state.
void TaskEditor::onLoaded()
{
    fillSlots();
    syncFromController();
    findChild<QWidget*>(QStringLiteral("loadingArea"))->hide();
    m_body->show();
    m_save->setEnabled(true);
    m_title->setFocus();
    // Puts the caret after the existing title, so typing continues it.
    m_title->moveCursor(QTextCursor::End);
    emit preferredHeightChanged();
}

// Swaps the body's own size hint for the full height of the scrolled content, because a scroll
// area's hint is capped and does not grow with a long form. With a total hint of 400, of which the
// body is 250, the line and footer take 150; content of 600 then gives 750. A side panel beside
// the form is not counted.
int TaskEditor::preferredHeight() const
{
    // A hidden body takes no part in the layout's hint, so this is the loading area plus the line
    // and the footer.
    if (!m_body->isVisibleTo(this))
        return sizeHint().height();
    const int content = m_scrollContent->sizeHint().height() + 2 * m_scroll->frameWidth();
    return sizeHint().height() - m_body->sizeHint().height() + content;
}

bool TaskEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and then passed on; swallowing it would stop the content from
    // laying itself out again.
    if (watched == m_scrollContent && event->type() == QEvent::LayoutRequest)
        emit preferredHeightChanged();
    return QWidget::eventFilter(watched, event);
}

// Creates the views that need the loaded task: media, attachments and the side panel. Each is a
// child of its slot and goes away with it.
void TaskEditor::fillSlots()
{
    // A second loaded signal must not add a second set of views.
    if (m_filled)
        return;
    m_filled = true;
    const db::Task& task = m_controller->task();
    // Only a task with a media id and the type "video" or "image" gets a media view; for others
    // the slot stays hidden and takes no space.
    if (task.mediaId && task.type == QStringLiteral("video")) {
        m_mediaSlot->layout()->addWidget(new MediaVideo(m_appServices, *task.mediaId, 200, m_mediaSlot));
        m_mediaSlot->show();
    } else if (task.mediaId && task.type == QStringLiteral("image")) {
        auto* media = new MediaImage(m_appServices, *task.mediaId, 180, m_mediaSlot);
        media->setFixedHeight(180);
        m_mediaSlot->layout()->addWidget(media);
        m_mediaSlot->show();
    }
    m_attachmentsSlot->layout()->addWidget(
        new AttachmentsBar(m_appServices, task.id, std::nullopt, m_attachmentsSlot));
    m_attachmentsSlot->show();
    m_attachmentsCaption->show();
    if (m_makeSidePanel) {
        // The maker may return null, which means no side panel. Otherwise arrange has to run
        // again, as it decides from the slot's content whether to show the panel.
        if (QWidget* panel = m_makeSidePanel(m_appServices, task.id, m_sidePanelSlot)) {
            m_sidePanelSlot->layout()->addWidget(panel);
            arrange();
        }
    }
}

// Puts the controller's fields into the widgets that differ, so typing, the caret and the focus are
// never disturbed by the controller echoing them back.
void TaskEditor::syncFromController()
{
    // The controller's signals can arrive before there is a task to show.
    if (m_controller->isLoading())
        return;
    const TaskEditorFields& fields = m_controller->fields();
    setTextIfDifferent(m_title, fields.title);
    setTextIfDifferent(m_description, fields.description);
    // The groups are exclusive, so checking one chip unchecks the one checked before.
    statusChip(fields.done)->setChecked(true);
    priorityChip(fields.priority)->setChecked(true);
    statusChip(true)->setIcon(editorIcon(EditorIcon::checkCircle,
                                         fields.done ? AppColors::accent700() : AppColors::neutral400(), 16));
    m_names->setNames(fields.assignees);
    m_tags->setSelected(fields.tagIds);
    {
        // A recurrence that is not in the list gives index -1, which is raised to 0, so the box
        // shows the first row, "none". "weekly" gives 3.
        const QSignalBlocker blocker(m_repeat);
        m_repeat->setCurrentIndex(std::max(0, int(recurrences.indexOf(fields.recurrence))));
    }
    {
        // Without the blocker, setChecked would fire toggled and call setRemind in the middle of
        // this update.
        const QSignalBlocker blocker(m_remind);
        m_remind->setChecked(fields.remind);
    }
    m_sourceNote->setVisible(m_controller->repeatSource().has_value());
    m_reminderRow->setVisible(fields.remind);
    // A repeating task keeps only the time button, and the checkbox then speaks of each day
    // instead of one reminder.
    m_date->setVisible(!m_controller->isRepeating());
    // Comes last because the date, the time, the weekday and the reminder label are texts made
    // from the values just synced.
    retranslate();
}

// Sets every text of the form, both after a language change and after each sync. It also runs once
// from the constructor, before loading, so everything above the loading check must work without a
// task.
void TaskEditor::retranslate()
{
    const AppLocalizations& l10n = m_localization.l10n();
    // In the order in which buildForm calls caption.
    const QStringList captions{l10n.taskStatusCaption(),      l10n.taskAssignedCaption(),
                               l10n.taskDescriptionCaption(), l10n.taskChecklistCaption(),
                               l10n.taskPriorityCaption(),    l10n.taskTagsCaption(),
                               l10n.taskAttachmentsCaption(), l10n.taskRepeatCaption()};
    // value(i) gives an empty string past the end of the list, so a surplus caption would be blank
    // instead of reading out of range.
    for (int i = 0; i < m_captions.size(); ++i)
        m_captions[i]->setText(captions.value(i));
    m_title->setPlaceholderText(l10n.taskTitleHint());
    m_description->setPlaceholderText(l10n.taskDescriptionHint());
    statusChip(false)->setText(l10n.taskStatusOpen());
    statusChip(true)->setText(l10n.taskStatusDone());
    priorityChip(3)->setText(l10n.priorityHigh());
    priorityChip(2)->setText(l10n.priorityMedium());
    priorityChip(1)->setText(l10n.priorityLow());
    priorityChip(0)->setText(l10n.taskPriorityNone());
    // This is the class's own locale(), which follows the language chosen in the app and hides
    // QWidget::locale().
    const QLocale here = locale();
    // 1 January 2024 is a Monday, so day n of that month falls on weekday n.
    const QString weekday =
        here.toString(QDate(2024, 1, m_controller->weeklyWeekdayNumber()), QStringLiteral("dddd"));
    m_repeat->setItemText(0, l10n.repeatOff());
    m_repeat->setItemText(1, l10n.repeatDaily());
    m_repeat->setItemText(2, l10n.repeatWeekdays());
    // For weekday number 3 the date above is 3 January 2024, so the row names Wednesday in the
    // app's language.
    m_repeat->setItemText(3, l10n.repeatWeekly(weekday));
    m_sourceNote->setText(l10n.repeatSourceNote());
    m_remind->setText(m_controller->isRepeating() ? l10n.remindMeEachDay() : l10n.remindMe());
    m_save->setText(l10n.save());
    const TaskEditorFields& fields = m_controller->fields();
    m_date->setText(here.toString(fields.reminderDate, QStringLiteral("ddd d MMM")));
    m_time->setText(here.toString(fields.reminderTime, QLocale::ShortFormat));

    // From here on the task itself is read, which is possible only once it is loaded.
    if (m_controller->isLoading())
        return;
    const db::Task& task = m_controller->task();
    // The ages in the info text are worked out against this moment and stay as written until the
    // next sync or language change.
    const QDateTime now = m_appServices.clock().now();
    QStringList info{
        l10n.taskCreatedInfo(relativeAgo(l10n, task.createdAt, now),
                             here.toString(task.createdAt, QStringLiteral("ddd d MMM yyyy HH:mm")))};
    // The done line needs both the flag and a time, so a task marked done without a stored time
    // simply has no such line.
    if (task.done && task.doneAt)
        info << l10n.taskDoneInfo(relativeAgo(l10n, *task.doneAt, now));
    if (task.source && !task.source->isEmpty())
        info << l10n.taskFromInfo(*task.source);
    // One to three lines, depending on the task. The label is set to plain text, so markup in the
    // source would be shown as typed.
    m_info->setText(info.join(QLatin1Char('\n')));
}

QLocale TaskEditor::locale() const
{
    return formattingLocale(m_localization.language());
}

void TaskEditor::pickDate()
{
    // The picker answers later, when the editor may be gone. Passing this as the context runs the
    // answer in the editor's thread, and the pointer is checked before use.
    QPointer<TaskEditor> self(this);
    // The ui:: prefix is needed because the method of the same name hides the free function.
    ui::pickDate(this, m_localization.l10n(), m_controller->initialPickedDate(),
                 m_controller->firstPickableDate(), m_controller->lastPickableDate(), locale())
        .then(this, [self](const std::optional<QDate>& picked) {
            // An answer without a date leaves the reminder as it was.
            if (self && picked)
                self->m_controller->setReminderDate(*picked);
        });
}

// Works like pickDate but starts from the reminder time currently in the fields and has no limits
// to pass.
void TaskEditor::pickTime()
{
    QPointer<TaskEditor> self(this);
    ui::pickTime(this, m_localization.l10n(), m_controller->fields().reminderTime, locale())
        .then(this, [self](const std::optional<QTime>& picked) {
            if (self && picked)
                self->m_controller->setReminderTime(*picked);
        });
}

void TaskEditor::save()
{
    // Text still standing in the names input is handed over too, because the controller's fields
    // hold only the names that the editor has reported through its callback.
    m_controller->save(m_names->input()->text());
}

} // namespace tavrik::ui
