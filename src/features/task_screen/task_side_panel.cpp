/*
 * Shows a task's comments and activity in one panel, with a field for writing a comment.
 * TaskSidePanelController holds the data; clicks and typed text go to it, and its change signals
 * lead back to showComments(), showActivity() and onSending(), which read its state and bring the
 * widgets in line. Comment rows are kept and reused by id, while the activity list is built anew.
 * A CommentRow only asks for its deletion, and the panel confirms with the user before telling the
 * controller.
 */
#include "features/task_screen/task_side_panel.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/shared/activity_line.h"
#include "features/shared/async_view.h"
#include "features/shared/icons.h"
#include "features/shared/plain_tool_tip.h"
#include "features/shared/progress_circle.h"
#include "features/shared/segmented_control.h"
#include "features/task_editor/relative_ago.h"
#include "features/task_screen/task_side_panel_controller.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int commentAvatarSize = 26;
constexpr int sendIconSize = 18;
constexpr int activityIconSize = 15;
// The comment field grows up to this many lines and scrolls beyond that.
constexpr int maxFieldLines = 3;

const char* sendShape = R"(<path d="M4 12l16-8-6 16-2.5-6.5z"/><path d="M11.5 13.5L20 4"/>)";

// Gives the shape for an activity row's icon; a kind without a case of its own gets the last one.
const char* taskActivityShape(ActivityKind kind)
{
    switch (kind) {
    case ActivityKind::deleted:
        return R"(<path d="M4.5 7h15M9.5 7V4.5h5V7M6.5 7l1 13h9l1-13"/>)";
    case ActivityKind::commented:
        return R"(<path d="M4 5h16v11H9l-5 4z"/>)";
    case ActivityKind::changedChecklist:
        return R"(<path d="M4 7l2 2 3.5-3.5M4 15l2 2 3.5-3.5M12.5 7.5H20M12.5 15.5H20"/>)";
    case ActivityKind::changedAttachment:
        return R"(<path d="M16.5 7l-7.5 7.5a2 2 0 0 0 3 3l8-8a4 4 0 0 0-6-6l-8 8a6 6 0 0 0 8.5 8.5l6-6"/>)";
    case ActivityKind::createdTask:
        return R"(<circle cx="12" cy="12" r="8.5"/><path d="M12 8v8M8 12h8"/>)";
    default:
        return R"(<path d="M4 20h4L19 9l-4-4L4 16z"/>)";
    }
}

// Made without text, as retranslate() fills it in. The text is shown as plain text, so markup
// characters in it appear as typed.
QLabel* mutedCentred(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(16, 16, 16, 16);
    setThemedStyleSheet(label, [](const AppPalette& colors) {
        return QStringLiteral("color: %1;").arg(colors.neutral500.name());
    });
    return label;
}

// Returns the scroll area and hands out the layout of its inner column through the second
// parameter. The closing stretch keeps the rows at the top, so rows must be inserted before it and
// not appended.
QScrollArea* scrolledColumn(QWidget* parent, QVBoxLayout** layout)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(scroll);
    *layout = new QVBoxLayout(column);
    (*layout)->setContentsMargins(8, 8, 8, 8);
    (*layout)->setSpacing(10);
    (*layout)->addStretch(1);
    scroll->setWidget(column);
    return scroll;
}

QString authorInitialOf(const QString& name)
{
    // "ann" gives "A". An empty name gives the same "?" that setComment() shows as the author.
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

// One activity item: its icon beside the two lines.
QWidget* activityRow(const ActivityLine& line, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("activityRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(8);
    auto* icon = new QLabel(row);
    // The pixmap is drawn for the current colour and screen scale when the row is built, and is
    // not redrawn afterwards.
    icon->setPixmap(shapePixmap(taskActivityShape(line.kind), AppColors::neutral500(), activityIconSize,
                                row->devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* who = new BidiText(line.who, row);
    who->setObjectName(QStringLiteral("activityWho"));
    who->setMaxLines(2);
    who->setStyleSheet(QStringLiteral("font-weight: 600;"));
    texts->addWidget(who);
    auto* what = new BidiText(line.what, row);
    what->setObjectName(QStringLiteral("activityWhat"));
    what->setMaxLines(2);
    setThemedStyleSheet(what, [](const AppPalette& colors) {
        return QStringLiteral("font-size: 12px; color: %1;").arg(colors.neutral500.name());
    });
    texts->addWidget(what);
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

CommentField::CommentField(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("commentField"));
    // Tab moves on to the next widget, so the keyboard user is not caught in the field.
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A changed text can change the number of lines. updateGeometry() makes the layout ask
    // sizeHint() again, and the fixed vertical policy makes it use exactly that height.
    connect(document(), &QTextDocument::contentsChanged, this, &QWidget::updateGeometry);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    new AutoDirection(this);
}

// Adds the document margin and the frame on both sides to the lines, plus 2 spare pixels. With a
// line spacing of 16, a margin of 4 and a frame of 1, two lines need 32 + 8 + 2 + 2 = 44.
int CommentField::heightFor(int lines) const
{
    const int margins = int(document()->documentMargin() * 2) + frameWidth() * 2;
    return fontMetrics().lineSpacing() * lines + margins + 2;
}

QSize CommentField::sizeHint() const
{
    // An empty field is still one line high, and seven lines count as three, with the scroll bar
    // taking over.
    const int lines = std::clamp(document()->lineCount(), 1, maxFieldLines);
    return {QPlainTextEdit::sizeHint().width(), heightFor(lines)};
}

void CommentField::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return and the keypad's Enter submit; with Shift they go on to the base class and break the
    // line. The base class is not called on submit, so no line break gets into the text that
    // send() reads.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        emit submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Builds the widgets, connects them to the controller and fills them once. scrolledColumn() sets
// m_commentsLayout while the members are still being initialised, so that member must not get an
// initialiser of its own that runs later and overwrites it.
TaskSidePanel::TaskSidePanel(AppServices& appServices, const QString& taskId, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(new TaskSidePanelController(appServices, taskId, this))
    , m_commentsSegment(nullptr)
    , m_activitySegment(nullptr)
    , m_views(new QStackedWidget(this))
    , m_commentsView(new QStackedWidget(m_views))
    , m_noComments(mutedCentred(m_commentsView, QStringLiteral("noComments")))
    , m_commentsScroll(scrolledColumn(m_commentsView, &m_commentsLayout))
    , m_activityView(new QStackedWidget(m_views))
    , m_activityBusy(new BusyPage(24, m_activityView))
    , m_activityError(new QLabel(m_activityView))
    , m_noActivity(mutedCentred(m_activityView, QStringLiteral("noActivity")))
    , m_activityScroll(new QScrollArea(m_activityView))
    , m_activityList(nullptr)
    , m_inputRow(new QWidget(this))
    , m_field(new CommentField(m_inputRow))
    , m_send(new QToolButton(m_inputRow))
    , m_sendProgress(new ProgressCircle(16, m_inputRow))
{
    setObjectName(QStringLiteral("taskSidePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* segments = new SegmentedControl(this);
    m_commentsSegment = segments->addSegment(QStringLiteral("commentsSegment"));
    m_activitySegment = segments->addSegment(QStringLiteral("activitySegment"));
    layout->addWidget(segments);

    m_commentsView->addWidget(m_noComments);
    m_commentsView->addWidget(m_commentsScroll);
    m_views->addWidget(m_commentsView);

    m_activityView->addWidget(m_activityBusy);
    m_activityError->setObjectName(QStringLiteral("activityError"));
    m_activityError->setTextFormat(Qt::PlainText);
    m_activityError->setAlignment(Qt::AlignCenter);
    m_activityError->setWordWrap(true);
    // This label has a fixed colour of its own, unlike the two muted ones from mutedCentred().
    m_activityError->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    m_activityView->addWidget(m_activityError);
    m_activityView->addWidget(m_noActivity);
    m_activityScroll->setFrameShape(QFrame::NoFrame);
    m_activityScroll->setWidgetResizable(true);
    m_activityScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_activityView->addWidget(m_activityScroll);
    m_views->addWidget(m_activityView);
    layout->addWidget(m_views, 1);

    auto* inputLayout = new QHBoxLayout(m_inputRow);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->setSpacing(6);
    inputLayout->addWidget(m_field, 1);
    m_send->setObjectName(QStringLiteral("sendComment"));
    m_send->setAutoRaise(true);
    m_send->setIcon(shapeIcon(sendShape, AppColors::current().accent, sendIconSize));
    m_send->setIconSize(QSize(sendIconSize, sendIconSize));
    inputLayout->addWidget(m_send, 0, Qt::AlignBottom);
    // Takes the send button's place while a comment is being sent; see onSending().
    m_sendProgress->hide();
    inputLayout->addWidget(m_sendProgress, 0, Qt::AlignBottom);
    layout->addWidget(m_inputRow);

    // The buttons change only the controller. The visible page and the checked button follow in
    // showActivity(), so they cannot drift from the controller's state.
    connect(m_commentsSegment, &QToolButton::clicked, this, [this] { m_controller->setShowActivity(false); });
    connect(m_activitySegment, &QToolButton::clicked, this, [this] { m_controller->setShowActivity(true); });
    connect(m_controller, &TaskSidePanelController::commentsChanged, this, &TaskSidePanel::showComments);
    connect(m_controller, &TaskSidePanelController::activityChanged, this, &TaskSidePanel::showActivity);
    connect(m_controller, &TaskSidePanelController::sendingChanged, this, &TaskSidePanel::onSending);
    connect(m_send, &QToolButton::clicked, this, &TaskSidePanel::send);
    // Enter in the field and the button share one path.
    connect(m_field, &CommentField::submitted, this, &TaskSidePanel::send);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &TaskSidePanel::retranslate);
    // The signals report changes only, so the texts, comments and page are set once by hand for
    // the state the controller has now.
    retranslate();
    showComments();
    showActivity();
}

TaskSidePanel::~TaskSidePanel() = default;

// Gives the rows in the order shown. The stretch at the end has no widget, so the cast gives null
// and it is skipped.
QList<CommentRow*> TaskSidePanel::commentRows() const
{
    QList<CommentRow*> rows;
    for (int i = 0; i < m_commentsLayout->count(); ++i)
        if (auto* row = qobject_cast<CommentRow*>(m_commentsLayout->itemAt(i)->widget()))
            rows << row;
    return rows;
}

QWidget* TaskSidePanel::activityPage() const
{
    return m_activityView->currentWidget();
}

// Brings the rows in line with the controller's comments in two passes: rows whose comment is gone
// are dropped, then each comment is put at its place with a new or an existing row.
void TaskSidePanel::showComments()
{
    const std::vector<db::TaskComment> comments = m_controller->comments();
    // Rows are kept by id, so the scroll position and the rows' state survive a change.
    QSet<QString> live;
    for (const db::TaskComment& comment : comments)
        live.insert(comment.id);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (live.contains(it.key())) {
            ++it;
            continue;
        }
        // Taken out of the layout at once because deleteLater() waits for the event loop. Until
        // then the dead row would still hold a position and shift the ones inserted below.
        m_commentsLayout->removeWidget(it.value());
        it.value()->deleteLater();
        // erase() returns the next entry, so the loop steps forward itself only when it keeps one.
        it = m_rows.erase(it);
    }
    // Before step i the first i places hold their final rows. With A and B shown and C, A, B
    // wanted, C goes in at 0, then A is taken out and put back at 1, and B likewise at 2. The
    // stretch stays last throughout.
    for (int i = 0; i < int(comments.size()); ++i) {
        const db::TaskComment& comment = comments[std::size_t(i)];
        // value() gives null for an unknown id and adds no entry, so a new row is entered just
        // once below.
        CommentRow* row = m_rows.value(comment.id);
        if (!row) {
            row = new CommentRow(m_appServices, comment, m_commentsScroll->widget());
            connect(row, &CommentRow::deleteRequested, this, &TaskSidePanel::confirmDelete);
            m_rows.insert(comment.id, row);
        } else {
            row->setComment(comment);
            m_commentsLayout->removeWidget(row);
        }
        // Set for reused rows too, so a refusal that has been lifted disappears from the row.
        row->setRefusal(m_controller->refusal(comment.id));
        m_commentsLayout->insertWidget(i, row);
    }
    // The cast gives both branches a common type; a label and a scroll area have none by
    // themselves.
    m_commentsView->setCurrentWidget(comments.empty() ? static_cast<QWidget*>(m_noComments)
                                                      : m_commentsScroll);
}

// Sets both the choice between comments and activity and the page within the activity view. The
// latter is set even while the comments are showing, so the right page is there when the user
// switches.
void TaskSidePanel::showActivity()
{
    m_views->setCurrentWidget(m_controller->showActivity() ? m_activityView : m_commentsView);
    // Comments can be written only in the comments view.
    m_inputRow->setVisible(!m_controller->showActivity());
    m_commentsSegment->setChecked(!m_controller->showActivity());
    m_activitySegment->setChecked(m_controller->showActivity());
    switch (m_controller->activityState()) {
    // Activity not yet asked for looks the same as activity on its way.
    case TaskSidePanelController::ActivityState::idle:
    case TaskSidePanelController::ActivityState::loading:
        m_activityView->setCurrentWidget(m_activityBusy);
        return;
    case TaskSidePanelController::ActivityState::failed:
        m_activityError->setText(m_controller->activityError());
        m_activityView->setCurrentWidget(m_activityError);
        return;
    case TaskSidePanelController::ActivityState::loaded:
        break;
    }
    // Tested only once loaded, so an empty list means there is no activity and not that it has yet
    // to arrive.
    if (m_controller->activity().empty()) {
        m_activityView->setCurrentWidget(m_noActivity);
        return;
    }
    const Localization& localization = m_appServices.localizationProvider.read();
    // Built completely before it is handed over, so the scroll area never shows half a list.
    auto* list = new QWidget(m_activityScroll);
    list->setObjectName(QStringLiteral("activityList"));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    for (const Json& item : m_controller->activity())
        layout->addWidget(activityRow(
            describeActivity(item, ActivityFeed::task, localization.l10n(), localization.language()), list));
    layout->addStretch(1);
    // setWidget() deletes the list it held before, so m_activityList must be replaced along with
    // it and earlier pointers to the list or its rows are no longer valid.
    m_activityScroll->setWidget(list);
    m_activityList = list;
    m_activityView->setCurrentWidget(m_activityScroll);
}

// Asks before deleting. The box is opened without blocking, so the function returns before the
// user has answered and the rest happens in the lambda.
void TaskSidePanel::confirmDelete(const db::TaskComment& comment)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString(), l10n.panelDeleteComment(),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("deleteCommentDialog"));
    // The box deletes itself once closed, so each request makes a new one.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->addButton(l10n.cancel(), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(l10n.taskDeleteAction(), QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("filledButton"));
    confirm->setDefault(true);
    // The comment is captured by value: the parameter refers to the row's own copy, and the row
    // may be gone when the answer comes.
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm, comment](QAbstractButton* button) {
        // Compared with the very button, so Cancel, or closing the box with Escape, leaves the
        // comment alone.
        if (button == confirm)
            m_controller->deleteComment(comment);
    });
    box->open();
}

void TaskSidePanel::send()
{
    // The field keeps its text until the comment is stored, so a failed write loses nothing. What was
    // typed in the meantime stays: only the stored text leaves the field, and only if it is still there.
    const QString sent = m_field->toPlainText();
    m_controller->send(sent).then(this, [this, sent](bool stored) {
        const QString now = m_field->toPlainText();
        // If the beginning was edited while the comment was being stored, the sent text can no
        // longer be told apart from the new, so the field is left as it is.
        if (!stored || !now.startsWith(sent))
            return;
        // Also takes the white space after the sent text. With "Hi" sent and "Hi", a line break
        // and "more" in the field, end goes from 2 to 3 and "more" remains.
        qsizetype end = sent.size();
        while (end < now.size() && now.at(end).isSpace())
            ++end;
        // Through a cursor, so the caret stays where the typing goes on.
        QTextCursor cursor(m_field->document());
        // A new cursor stands at 0, and KeepAnchor leaves the anchor there, so the selection runs
        // from the start up to end.
        cursor.setPosition(int(end), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
}

// Shows either the button or the progress circle, never both.
void TaskSidePanel::onSending(bool sending)
{
    m_send->setEnabled(!sending);
    m_send->setVisible(!sending);
    m_sendProgress->setVisible(sending);
}

// Sets the panel's fixed texts, at the start and after each language change. The comment rows
// renew their refusal text themselves.
void TaskSidePanel::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_commentsSegment->setText(l10n.panelComments());
    m_activitySegment->setText(l10n.panelActivity());
    m_noComments->setText(l10n.panelNoComments());
    m_noActivity->setText(l10n.panelNoActivity());
    m_field->setPlaceholderText(l10n.panelCommentHint());
    m_send->setToolTip(l10n.panelSend());
    m_send->setAccessibleName(l10n.panelSend());
}

// Builds the row empty, then fills it through setComment(), which is also how the panel updates a
// row it reuses.
CommentRow::CommentRow(AppServices& appServices, const db::TaskComment& comment, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_avatar(new QLabel(this))
    , m_author(new BidiText({}, this))
    , m_ago(new QLabel(this))
    , m_body(new BidiText({}, this))
    , m_refusal(new BidiText({}, this))
    , m_longPress(appServices.timers().create())
{
    setObjectName(QStringLiteral("commentRow"));
    const AppPalette& colors = AppColors::current();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_avatar->setObjectName(QStringLiteral("commentAvatar"));
    m_avatar->setTextFormat(Qt::PlainText);
    m_avatar->setFixedSize(commentAvatarSize, commentAvatarSize);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: %3px; font-weight: 700;")
            .arg(colors.accent100.name(), colors.accent700.name())
            .arg(commentAvatarSize / 2));
    layout->addWidget(m_avatar, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    m_author->setObjectName(QStringLiteral("commentAuthor"));
    m_author->setMaxLines(1);
    m_author->setStyleSheet(QStringLiteral("font-weight: 700;"));
    // The name's own width is ignored, so a long name cannot widen the row; the label gets what
    // the time leaves over.
    m_author->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(m_author, 1);
    m_ago->setTextFormat(Qt::PlainText);
    m_ago->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(colors.neutral500.name()));
    head->addWidget(m_ago);
    texts->addLayout(head);
    m_body->setObjectName(QStringLiteral("commentBody"));
    m_body->setWordWrap(true);
    texts->addWidget(m_body);
    m_refusal->setObjectName(QStringLiteral("commentRefusal"));
    m_refusal->setWordWrap(true);
    m_refusal->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(alertRed.name()));
    m_refusal->hide();
    texts->addWidget(m_refusal);
    layout->addLayout(texts, 1);
    // The text is built from the reason in the current language, so the reason is kept in
    // m_refusalReason and applied again when the language changes.
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            [this] { setRefusal(m_refusalReason); });
    setComment(comment);
}

void CommentRow::setRefusal(const std::optional<QString>& reason)
{
    m_refusalReason = reason;
    // Visibility depends on whether there is a reason, so an empty reason still shows the message.
    m_refusal->setVisible(reason.has_value());
    m_refusal->setText(reason ? m_appServices.localizationProvider.read().l10n().panelCommentRefused(*reason)
                              : QString());
}

QLabel* CommentRow::refusal() const
{
    return m_refusal;
}

void CommentRow::setComment(const db::TaskComment& comment)
{
    // Kept whole because deleteRequested() sends it along.
    m_comment = comment;
    const QString name = comment.authorName.isEmpty() ? QStringLiteral("?") : comment.authorName;
    m_avatar->setText(authorInitialOf(comment.authorName));
    m_author->setText(name);
    // The label is limited to one line, so the tool tip and the accessible name carry the full
    // name.
    m_author->setToolTip(plainToolTip(name));
    m_author->setAccessibleName(name);
    // The age is worked out against the clock at this moment and stays as it is until setComment()
    // runs again.
    m_ago->setText(relativeAgo(m_appServices.localizationProvider.read().l10n(), comment.createdAt,
                               m_appServices.clock().now()));
    m_body->setText(comment.body);
}

QLabel* CommentRow::author() const
{
    return m_author;
}

void CommentRow::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // A press held for longPressDelay asks for deletion, and a release before that stops the
    // timer. The lambda reads m_comment when it fires, so a comment updated during the press is
    // sent in its new form.
    m_longPress->start(longPressDelay, [this] { emit deleteRequested(m_comment); });
}

void CommentRow::mouseReleaseEvent(QMouseEvent* event)
{
    m_longPress->stop();
    QWidget::mouseReleaseEvent(event);
}

void CommentRow::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted so that the event does not travel on to a parent widget, which might open a menu of
    // its own.
    event->accept();
    emit deleteRequested(m_comment);
}

// The maker that TaskScreen passes to the editor, which therefore need not know the panel's class.
// The parent owns the result.
QWidget* makeTaskSidePanel(AppServices& appServices, const QString& taskId, QWidget* parent)
{
    return new TaskSidePanel(appServices, taskId, parent);
}

} // namespace tavrik::ui
