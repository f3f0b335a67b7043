/*
 * Wraps the task editor in a dialog with a title row for copying the id, opening the full page and
 * closing. The dialog sizes itself from two sides: the editor reports the height it wants, and an
 * event filter on the host window reports resizes; both lead to fitToWindow(). Texts are set in
 * retranslate(), which also runs on a language change. showEditTaskDialog() opens it and returns a
 * future that finishes with the dialog.
 */
#include "features/task_editor/edit_task_dialog.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/shared/dialog_title_row.h"
#include "features/shared/icons.h"
#include "features/shared/toast.h"
#include "features/task_editor/editor_icons.h"
#include "features/task_editor/task_editor.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// Upper limits for the dialog's width in the two layouts; a smaller window narrows it further.
constexpr int wideWidth = 940;
constexpr int narrowWidth = 440;
constexpr double heightShare = 0.92;
// Kept clear between the dialog and the window's edges.
constexpr int sideInset = 24;
constexpr int editorEndInset = 24;
constexpr int editorLeastHeight = 320;

QToolButton* headerButton(QWidget* parent, const QIcon& icon, const char* objectName)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

EditTaskDialog::EditTaskDialog(AppServices& appServices, const QString& taskId, SidePanelMaker sidePanel,
                               QWidget* parent)
    : QDialog(parent)
    , m_appServices(appServices)
    , m_taskId(taskId)
{
    setObjectName(QStringLiteral("editTaskDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(0);

    const DialogTitleRow titleRow = makeDialogTitleRow(this);
    m_title = titleRow.title;
    m_close = titleRow.close;
    m_close->setObjectName(QStringLiteral("closeEditor"));
    titleRow.layout->setContentsMargins(20, 0, 12, 10);
    m_copyId = headerButton(this, makeIcon(Icon::copy, AppColors::neutral700(), 18), "copyTaskId");
    m_fullPage =
        headerButton(this, editorIcon(EditorIcon::openInFull, AppColors::neutral700(), 18), "openFullPage");
    // Before the close button, in the order copy, full page, close.
    titleRow.layout->insertWidget(1, m_copyId, 0, Qt::AlignTop);
    titleRow.layout->insertWidget(2, m_fullPage, 0, Qt::AlignTop);
    layout->addLayout(titleRow.layout);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    setThemedStyleSheet(line, [](const AppPalette& colors) {
        return QStringLiteral("color: %1;").arg(colors.divider.name());
    });
    layout->addWidget(line);

    m_editor = new TaskEditor(appServices, taskId, false, std::move(sidePanel), this);
    layout->addWidget(m_editor, 1);

    connect(m_copyId, &QToolButton::clicked, this, &EditTaskDialog::copyId);
    connect(m_fullPage, &QToolButton::clicked, this, &EditTaskDialog::openFullPage);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    // The editor's own request accepts and the close button rejects, but showEditTaskDialog()
    // ignores the result, so its callers see no difference.
    connect(m_editor, &TaskEditor::closeRequested, this, &QDialog::accept);
    connect(m_editor, &TaskEditor::preferredHeightChanged, this, &EditTaskDialog::fitToWindow);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &EditTaskDialog::retranslate);
    // The filter goes on the top-level window, as that is the size the dialog is fitted to. Qt
    // drops it when the dialog is destroyed.
    if (parent)
        parent->window()->installEventFilter(this);
    // The texts come first, so the size hints used by fitToWindow() already include the title.
    retranslate();
    fitToWindow();
}

bool EditTaskDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && parentWidget() && watched == parentWidget()->window())
        fitToWindow();
    // Only observes: the event still goes through the base class and reaches the window.
    return QDialog::eventFilter(watched, event);
}

// The form's height once it is loaded, and again as it grows, within the window less its insets and
// within 92 % of the window's height; centred on the window.
void EditTaskDialog::fitToWindow()
{
    QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    // Without a host, the size is worked out as if for a window of 940 by 800.
    const QSize area = host ? host->size() : QSize(wideWidth, 800);
    const bool wide = area.width() >= TaskEditor::wideFrom;
    m_editor->setWide(wide);
    // A window 700 px wide leaves 652 after the insets, which the narrow layout cuts to 440. At
    // 300 px only 252 would remain, so the floor of 280 wins over the inset.
    const int maxWidth = std::clamp(area.width() - 2 * sideInset, 280, wide ? wideWidth : narrowWidth);
    // The share decides in tall windows and the inset in low ones, changing over at 600 px. A
    // height of 800 gives min(736, 752) = 736, and 500 gives min(460, 452) = 452. The result does
    // not go below 200.
    const int maxHeight =
        std::max(std::min(int(area.height() * heightShare), area.height() - 2 * editorEndInset), 200);
    setMaximumSize(maxWidth, maxHeight);
    // Swaps the editor's hint for the height it really wants and keeps the rest, such as the title
    // row and line. With a dialog hint of 400, an editor hint of 340 and a preferred height of
    // 500, this gives 560.
    const int wanted = sizeHint().height() - m_editor->sizeHint().height() + m_editor->preferredHeight();
    // The lower bound is capped as well, since std::clamp needs its low end not to exceed its high
    // end. In a window 300 px high maxHeight is 252, so 252 replaces 320.
    resize(maxWidth, std::clamp(wanted, std::min(editorLeastHeight, maxHeight), maxHeight));
    // Before the first show the placement is left to QDialog. Later the top left corner is the
    // window's centre less half the dialog: centre (500, 400) and a size of 440 by 560 give (281,
    // 121).
    if (host && isVisible())
        move(host->mapToGlobal(host->rect().center()) - rect().center());
}

void EditTaskDialog::copyId()
{
    QGuiApplication::clipboard()->setText(m_taskId);
    Toast::show(this, m_appServices.localizationProvider.read().l10n().taskIdCopied(), {},
                Toast::defaultDuration, &m_appServices.timers());
}

void EditTaskDialog::openFullPage()
{
    const QString location = QStringLiteral("/task/") + m_taskId;
    // Location and services are taken out before reject(), so the push does not depend on a dialog
    // that is already closing.
    AppServices& appServices = m_appServices;
    reject();
    appServices.routerProvider.read().push(location);
}

void EditTaskDialog::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    setWindowTitle(l10n.editTaskTitle());
    m_title->setText(l10n.editTaskTitle());
    // These buttons show only an icon, so the tooltip text also serves as the name for screen
    // readers.
    const auto label = [](QToolButton* button, const QString& text) {
        button->setToolTip(text);
        button->setAccessibleName(text);
    };
    label(m_copyId, l10n.taskCopyId());
    label(m_fullPage, l10n.taskOpenFullPage());
    label(m_close, l10n.close());
}

// The dialog belongs to the parent's top-level window and deletes itself on closing. The future
// carries no result and does not say whether the task was changed.
QFuture<void> showEditTaskDialog(QWidget* parent, AppServices& appServices, const QString& taskId,
                                 SidePanelMaker sidePanel)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* dialog =
        new EditTaskDialog(appServices, taskId, std::move(sidePanel), parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [promise](int) { promise->finish(); });
    dialog->open();
    return promise->future();
}

} // namespace tavrik::ui
