/*
 * Runs the page of one note, open on its own or in a pane, between the widgets and a
 * NoteScreenController. User actions go to the controller, and its signals come back: noteChanged
 * refreshes the whole page through showNote, previewChanged switches between reading and writing
 * through showContent. Both may run at any time, so they skip work for parts that already show the
 * right thing. Pickers and saved changes finish later, when the page may be closed; their
 * continuations therefore hold the page by QPointer and test it before use.
 */
#include "features/notes/note_screen.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/links/open_link.h"
#include "core/theme/app_colors.h"
#include "data/notes/markdown_links.h"
#include "features/attachments/attachments_bar.h"
#include "features/export/text_export.h"
#include "features/shared/list_icons.h"
#include "features/lists/list_page_parts.h"
#include "features/shared/title_bar.h"
#include "features/lists/list_project_chip.h"
#include "features/lists/page_header.h"
#include "features/media/media_play_button.h"
#include "features/media/read_aloud_button.h"
#include "features/meetings/meeting_header.h"
#include "features/notes/note_editor.h"
#include "features/notes/note_icons.h"
#include "features/notes/note_images.h"
#include "features/notes/note_menu.h"
#include "features/notes/note_preview.h"
#include "features/notes/note_reminder.h"
#include "features/notes/note_unsaved_texts.h"
#include "features/shared/async_view.h"
#include "features/shared/color_picker.h"
#include "features/shared/entry_menu.h"
#include "features/shared/icons.h"
#include "features/shared/master_detail.h"
#include "features/shared/project_picker.h"
#include "features/shared/prompt_text.h"
#include "features/shared/toast.h"
#include "features/shared/view_only_refusal.h"
#include "features/sharing/public_link_dialog.h"
#include "features/tasks/undo_bar.h"
#include "l10n/formatting_locale.h"
#include "platform/continue_on.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int barIconSize = 22;
constexpr int voiceIconSize = 22;

QLocale localeOf(AppServices& appServices)
{
    return formattingLocale(appServices.localizationProvider.read().language());
}

// The failure handler for changes after which the page has no message of its own to show.
void ignoreFailure(const std::exception_ptr&) {}

} // namespace

// The body and the title bar must both be built before the closing calls: retranslate writes to
// the editor, the buttons and the gone message, and showNote needs the AsyncView to choose what is
// seen.
NoteScreen::NoteScreen(AppServices& appServices, const QString& noteId, bool inPane, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(appServices, noteId)
    , m_inPane(inPane)
    , m_nextFrame(appServices.timers().create())
{
    setObjectName(QStringLiteral("noteScreen"));
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBody(), 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The bar stays while the note loads, so the page can always be left.
    outer->addWidget(buildTitleBar());
    // Said in the page when the note was deleted elsewhere (or on the server) while it was open.
    m_goneMessage = new QLabel(this);
    m_goneMessage->setObjectName(QStringLiteral("noteGone"));
    m_goneMessage->setTextFormat(Qt::PlainText);
    m_goneMessage->setAlignment(Qt::AlignCenter);
    m_goneMessage->setWordWrap(true);
    // The page and the message are two faces of one view: showNote picks the page when there is a
    // note, the message when it is gone, and a loading state otherwise.
    m_async = new AsyncView(page, m_goneMessage, this);
    outer->addWidget(m_async, 1);

    connect(&m_controller, &NoteScreenController::noteChanged, this, &NoteScreen::showNote);
    connect(&m_controller, &NoteScreenController::previewChanged, this, &NoteScreen::showContent);
    connect(&m_controller, &NoteScreenController::saveFailed, this, [this] {
        Toast::show(this, m_appServices.localizationProvider.read().l10n().noteSaveFailed(), {},
                    Toast::defaultDuration, &m_appServices.timers());
    });
    connect(&m_controller, &NoteScreenController::keptAsNewNote, this, [this](const QString& keptId) {
        const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
        // The toast's button can be pressed after the page has closed, so the page is held weakly
        // and the id by value.
        QPointer<NoteScreen> self(this);
        Toast::show(this, l10n.noteKeptAsNew(),
                    {l10n.noteOpenKept(),
                     [self, keptId] {
                         if (self)
                             openDetail(self, QStringLiteral("note"), keptId);
                     }},
                    Toast::defaultDuration, &m_appServices.timers());
    });
    // Whether the sticky button is seen depends on this provider having a value, which may change
    // while the page is open.
    connect(&appServices.desktopProvider, &ProviderNotifier::changed, this, &NoteScreen::showNote);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this, &NoteScreen::retranslate);
    retranslate();
    showNote();
}

// Members are destroyed before the QWidget base deletes the children, so an editor left to the
// base would outlive the controller and its document. The connections go first because an editor
// losing focus as it is deleted could otherwise call back into a page being taken apart.
NoteScreen::~NoteScreen()
{
    // The editor shows the controller's document, which goes before the page's children do.
    m_editor->disconnect(this);
    delete m_editor;
}

QWidget* NoteScreen::buildTitleBar()
{
    auto* bar = new TitleBar(m_appServices.localizationProvider.read(), this);
    QHBoxLayout* row = bar->row();
    // Only one way out is made: a back button at the start for a page of its own, a close button
    // at the end in a pane. retranslate tests both pointers for that reason.
    if (!m_inPane) {
        m_backButton = bar->exitButton(this, TitleBar::Exit::back);
        row->addWidget(m_backButton);
    }
    const PageName name = addPageName(bar);
    m_colorDot = name.dot;
    m_title = name.name;

    row->addWidget(new ReadAloudButton(
        m_appServices, [this] { return m_controller.readAloudTexts(); }, false, bar));
    m_editButton = new QToolButton(bar);
    m_editButton->setObjectName(QStringLiteral("editPreviewButton"));
    connect(m_editButton, &QToolButton::clicked, this, [this] {
        // The one button works both ways, and tintButtons gives it the icon and tooltip of the
        // mode it leads to. Here -1 asks for the caret at the end of the text.
        if (m_controller.isPreview())
            editAt(-1);
        else
            showPreview();
    });
    m_reminderButton = new QToolButton(bar);
    m_reminderButton->setObjectName(QStringLiteral("reminderButton"));
    connect(m_reminderButton, &QToolButton::clicked, this, &NoteScreen::pickReminder);
    m_stickyButton = openAsStickyButton(
        this, m_appServices, QStringLiteral("note"), [this] { return m_controller.noteId(); }, bar);
    m_menuButton = pageMenuButton(
        this, QStringLiteral("noteMenuButton"), [this] { return buildMenu(); }, bar);
    for (QToolButton* button : {m_editButton, m_reminderButton}) {
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(barIconSize, barIconSize));
        row->addWidget(button);
    }
    row->addWidget(m_stickyButton);
    row->addWidget(m_menuButton);
    if (m_inPane) {
        m_closeButton = bar->exitButton(this, TitleBar::Exit::paneClose);
        row->addWidget(m_closeButton);
    }
    return bar;
}

// Stacks the reminder line, meeting header, chip row and content from top to bottom. showVoiceRow
// and showProjectChip later insert their widgets beside m_chipRow and cast the layouts they find,
// so the body must keep its QVBoxLayout and the chip row its QHBoxLayout.
QWidget* NoteScreen::buildBody()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    m_reminderLine = new NoteReminderLine(body);
    m_reminderLine->hide();
    connect(m_reminderLine, &NoteReminderLine::clearRequested, this, [this] {
        // The line is not hidden here; it goes when showNote next runs with a note that has no
        // reminder.
        if (m_controller.note())
            continueOn(
                this, m_controller.setReminder(std::nullopt), [] {}, ignoreFailure);
    });
    column->addWidget(m_reminderLine);

    m_meetingHeader = new MeetingHeader(m_appServices, body);
    m_meetingHeader->hide();
    column->addWidget(m_meetingHeader);

    m_chipRow = new QWidget(body);
    auto* chips = new QHBoxLayout(m_chipRow);
    chips->setContentsMargins(12, 0, 12, 0);
    chips->setSpacing(8);
    chips->addWidget(new AttachmentsBar(m_appServices, std::nullopt, m_controller.noteId(), m_chipRow), 1);
    column->addWidget(m_chipRow);

    m_content = new QStackedWidget(body);
    auto* contentBox = new QWidget(body);
    auto* contentLayout = new QVBoxLayout(contentBox);
    contentLayout->setContentsMargins(12, 4, 12, 12);
    contentLayout->addWidget(m_content);
    column->addWidget(contentBox, 1);

    m_previewPanel = new QFrame(m_content);
    m_previewPanel->setObjectName(QStringLiteral("notePreviewPanel"));
    auto* panelLayout = new QVBoxLayout(m_previewPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_preview = new NotePreview(m_previewPanel);
    m_preview->images()->setFetch(mediaCacheFetch(m_appServices));
    m_preview->images()->setDescribe([this](const NoteImageFailure& failure) {
        return noteImageFailureText(m_appServices.localizationProvider.read().l10n(), failure);
    });
    panelLayout->addWidget(m_preview);
    m_content->addWidget(m_previewPanel);
    connect(m_preview, &NotePreview::editRequested, this, &NoteScreen::editAt);
    connect(m_preview, &NotePreview::linkActivated, this, &NoteScreen::openLink);
    connect(m_preview, &NotePreview::checkboxToggled, this, [this](int index, qsizetype from) {
        // The index counts boxes from the given place in the text, since the preview knows only
        // the boxes of the clicked row. The preview is then refreshed at once, so the tick shows
        // without waiting for a signal.
        m_controller.toggleCheckbox(index, from);
        refreshPreviewText();
    });

    m_editor = new NoteEditor(m_content);
    m_content->addWidget(m_editor);
    connect(m_editor, &NoteEditor::escapePressed, this, &NoteScreen::showPreview);
    connect(m_editor, &NoteEditor::focusLost, this, [this] {
        // Only focus lost while writing ends the writing. If the preview is already on, or the
        // note is not shown, there is nothing to switch.
        if (isEditing())
            showPreview();
    });
    return body;
}

bool NoteScreen::showsNote() const
{
    return m_async->state() == AsyncView::State::data;
}

bool NoteScreen::isEditing() const
{
    // The controller may already be set to writing while the note is still loading or is gone, so
    // its mode alone is not enough.
    return showsNote() && !m_controller.isPreview();
}

void NoteScreen::showNote()
{
    const std::optional<db::Note>& held = m_controller.note();
    // No note means either that it was deleted, which shows the message, or that it has not
    // arrived yet.
    if (!held) {
        if (m_controller.isGone())
            m_async->showError();
        else
            m_async->showLoading();
        return;
    }
    // A copy, so that the steps below all work from one state even if one of them makes the
    // controller replace its note.
    const db::Note note = *held;
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    // Must come before showContent, which returns without doing anything unless the view is in its
    // data state.
    m_async->showData();
    m_colorDot->setColor(AppColors::fromHex(note.color));
    m_title->setText(note.title);
    if (note.reminderAt)
        m_reminderLine->show(reminderLineText(l10n, localeOf(m_appServices), *note.reminderAt), l10n.close());
    else
        m_reminderLine->hide();
    m_meetingHeader->setVisible(note.kind == u"meeting");
    m_meetingHeader->showNote(note);
    showVoiceRow(note);
    showProjectChip(note);
    m_stickyButton->setVisible(m_appServices.desktopProvider.value() != nullptr);
    tintButtons();
    showContent();
}

void NoteScreen::showVoiceRow(const db::Note& note)
{
    // A note marked as voice but without a recording counts as having none, so no play button is
    // made without something to play.
    const std::optional<QString> media = note.isVoice ? note.mediaId : std::nullopt;
    // showNote runs on every change to the note. Rebuilding the row only when the recording
    // differs keeps an existing play button alive through edits, renames and pinning.
    if (media == m_shownVoiceMedia)
        return;
    // Deleting the widget also takes it out of the layout, and deleting null does nothing, so the
    // first run needs no special case.
    delete m_voiceRow;
    m_voiceRow = nullptr;
    m_shownVoiceMedia = media;
    if (!media)
        return;
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_voiceRow = new QWidget(this);
    m_voiceRow->setObjectName(QStringLiteral("voiceRow"));
    auto* row = new QHBoxLayout(m_voiceRow);
    row->setContentsMargins(12, 0, 12, 0);
    row->addWidget(new MediaPlayButton(m_appServices, *media, voiceIconSize, note.title, m_voiceRow));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(l10n.noteOriginalRecording(), m_voiceRow);
    auto* subtitle = new QLabel(l10n.noteTranscriptBelow(), m_voiceRow);
    QPalette muted = subtitle->palette();
    muted.setColor(QPalette::WindowText, AppColors::neutral500());
    subtitle->setPalette(muted);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* column = static_cast<QVBoxLayout*>(m_chipRow->parentWidget()->layout());
    // Placed by the chip row's current index rather than a fixed number, so it stays right above
    // the chips if rows are added to the body.
    column->insertWidget(column->indexOf(m_chipRow), m_voiceRow);
}

void NoteScreen::showProjectChip(const db::Note& note)
{
    // As with the voice row, the chip is kept while the project id is the same. A note moved from
    // one project to another gets a new chip, and an unlinked one loses it.
    if (note.projectId == m_shownProject)
        return;
    delete m_projectChip;
    m_projectChip = nullptr;
    m_shownProject = note.projectId;
    if (!note.projectId)
        return;
    m_projectChip = new ListProjectChip(m_appServices, *note.projectId, false, m_chipRow);
    // Index 0 puts the chip before the attachments bar, which stretches over the rest of the row.
    static_cast<QHBoxLayout*>(m_chipRow->layout())->insertWidget(0, m_projectChip);
}

void NoteScreen::showContent()
{
    if (!showsNote())
        return;
    // The preview gets the text as it now stands, while the editor works on the controller's own
    // document and is handed it only when it shows another one. Handing it over each time would
    // disturb someone who is typing.
    const bool preview = m_controller.isPreview();
    if (preview)
        refreshPreviewText();
    else if (m_editor->document() != m_controller.document())
        m_editor->showDocument(m_controller.document());
    m_content->setCurrentWidget(preview ? m_previewPanel : m_editor);
    tintButtons();
    // The automatic focus belongs to the first showing only; later changes to writing come through
    // editAt, which sets focus and caret itself. The mode is tested again in the delayed step
    // because it may have changed by then.
    if (!m_contentShown) {
        m_contentShown = true;
        // A note that opens to be written takes typing at once, so no key goes to the bar's buttons.
        if (!preview)
            afterNextFrame([this] {
                if (isEditing())
                    m_editor->setFocus(Qt::OtherFocusReason);
            });
    }
}

void NoteScreen::refreshPreviewText()
{
    const QString text = m_controller.editorText();
    // showContent runs on many signals that leave the text alone, and this test saves cutting it
    // into blocks again. An unset value differs from every text, the empty one included, so the
    // first call always goes through.
    if (m_previewedText == text)
        return;
    m_previewedText = text;
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_preview->setText(text, l10n.noteEmpty(), l10n.noteTapHint());
}

void NoteScreen::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    if (m_backButton)
        m_backButton->setToolTip(l10n.back());
    if (m_closeButton)
        m_closeButton->setToolTip(l10n.close());
    m_stickyButton->setToolTip(l10n.noteOpenAsSticky());
    m_menuButton->setToolTip(l10n.noteMenu());
    m_editor->setPlaceholderText(l10n.noteWriteHint());
    m_goneMessage->setText(l10n.noteGone());
    // The placeholder and the hint are translated but are not part of the remembered text. Without
    // this reset, refreshPreviewText would find the text unchanged and leave both in the old
    // language.
    m_previewedText.reset();
    showNote();
}

// The icons depend on the palette, the mode and the reminder, so this runs after a change in any
// of them. The colours are drawn into the icons and the style sheet, which do not follow the
// palette by themselves.
void NoteScreen::tintButtons()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const QColor ink = palette().color(QPalette::WindowText);
    const bool preview = m_controller.isPreview();
    m_editButton->setIcon(shapeIcon(preview ? noteIcons::pencil : listIcons::eye, ink, barIconSize));
    m_editButton->setToolTip(preview ? l10n.noteEdit() : l10n.noteDoneEditing());
    const bool hasReminder = m_controller.note() && m_controller.note()->reminderAt;
    m_reminderButton->setIcon(shapeIcon(hasReminder ? noteIcons::alarmRinging : noteIcons::alarmAdd,
                                        hasReminder ? AppColors::current().accent : ink, barIconSize));
    m_reminderButton->setToolTip(hasReminder ? l10n.noteChangeReminder() : l10n.noteSetReminder());
    // The selector names the panel, so the background and round corners do not spread to the
    // widgets inside it.
    m_previewPanel->setStyleSheet(QStringLiteral("#notePreviewPanel { background: %1; border-radius: 12px; }")
                                      .arg(AppColors::surface().name()));
}

void NoteScreen::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must be exactly Ctrl; with Shift added, the key goes on to the base class.
    if (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier) {
        m_appServices.routerProvider.read().push(QStringLiteral("/search"));
        return;
    }
    QWidget::keyPressEvent(event);
}

void NoteScreen::showEvent(QShowEvent* event)
{
    // A save that fails after the page has closed is told on this window.
    UnsavedNoteTexts::of(m_appServices).setWindow(window());
    QWidget::showEvent(event);
}

void NoteScreen::changeEvent(QEvent* event)
{
    // A palette change can arrive before the title bar is built, when there is no button to colour
    // yet.
    if (event->type() == QEvent::PaletteChange && m_editButton)
        tintButtons();
    QWidget::changeEvent(event);
}

// A timer of zero milliseconds lets the current handler return first. The page may change in
// between, so the steps passed here test isEditing again.
void NoteScreen::afterNextFrame(std::function<void()> step)
{
    m_nextFrame->start(std::chrono::milliseconds(0), std::move(step));
}

void NoteScreen::editAt(qsizetype position)
{
    // The controller switches to writing and says where the caret belongs. Focus and caret wait
    // for the next frame, when the editor has become the visible page of the stack.
    const qsizetype caret = m_controller.editAt(position);
    afterNextFrame([this, caret] {
        if (!isEditing())
            return;
        m_editor->setFocus(Qt::OtherFocusReason);
        QTextCursor cursor = m_editor->textCursor();
        // A QTextDocument counts a closing paragraph mark, so its last valid position is one less
        // than characterCount: "abc" counts 4 and allows 3, and an empty document counts 1 and
        // allows 0. A caret beyond that is brought back to the end.
        cursor.setPosition(int(std::min<qsizetype>(caret, m_controller.document()->characterCount() - 1)));
        m_editor->setTextCursor(cursor);
        m_editor->ensureCursorVisible();
    });
}

void NoteScreen::showPreview()
{
    // Nothing is switched here; the controller's previewChanged signal leads to showContent, which
    // changes the visible widget.
    m_controller.showPreview();
}

void NoteScreen::openLink(const QString& target)
{
    // A target that makes no address is dropped without a word, while one that makes an address of
    // a kind not to be opened is answered with a toast.
    const std::optional<QUrl> uri = notes::linkUri(target);
    if (!uri)
        return;
    if (!isOpenableLink(*uri)) {
        Toast::show(this, m_appServices.localizationProvider.read().l10n().noteLinkRefused(), {},
                    Toast::defaultDuration, &m_appServices.timers());
        return;
    }
    // A function set in m_openLink takes the place of the usual opening. The namespace in the
    // other branch is needed, because the bare name would find this method.
    if (m_openLink)
        m_openLink(*uri);
    else
        ui::openLink(*uri);
}

void NoteScreen::pickReminder()
{
    const std::optional<db::Note> shown = m_controller.note();
    if (!shown)
        return;
    const db::Note note = *shown;
    // The current time is turned to local first, because reminderPickerRange takes calendar days
    // from it. In UTC, the first and last day could be off by one around midnight.
    const ReminderPickerRange range =
        reminderPickerRange(m_appServices.clock().now().toLocalTime(), note.reminderAt);
    QPointer<NoteScreen> self(this);
    pickReminderTime(this, m_appServices.localizationProvider.read().l10n(), localeOf(m_appServices), range)
        .then(this, [self](const std::optional<QDateTime>& at) {
            // Giving up either picker leaves the old reminder as it is; clearing it is the job of
            // the button on the reminder line.
            if (self && at)
                continueOn(
                    self.data(), self->m_controller.setReminder(*at), [] {}, ignoreFailure);
        });
}

QMenu* NoteScreen::buildMenu()
{
    QMenu* menu = makeEntryMenu(this, QStringLiteral("noteMenu"));
    // The entries come from the note as it is when the menu is built, so a menu kept and shown
    // again later could carry old labels. Before the note has loaded, the menu is empty.
    if (const std::optional<db::Note> shown = m_controller.note())
        addMenuEntries(menu, noteMenuEntries(*shown, m_appServices.localizationProvider.read().l10n()),
                       [this](const QString& value) { choose(value); });
    return menu;
}

void NoteScreen::choose(const QString& value)
{
    const std::optional<db::Note> shown = m_controller.note();
    if (!shown)
        return;
    // Works on a copy, since the pickers and changes started below finish after this method has
    // returned. The switches set the opposite of this copy's state, by the same tests that chose
    // the labels in noteMenuEntries.
    const db::Note note = *shown;
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    QPointer<NoteScreen> self(this);
    if (value == noteMenu::rename) {
        rename(note);
    } else if (value == noteMenu::pin) {
        continueOn(
            this, m_controller.setPinned(!note.pinned), [] {}, ignoreFailure);
    } else if (value == noteMenu::kind) {
        const QString kind = note.kind == u"meeting" ? QStringLiteral("note") : QStringLiteral("meeting");
        continueOn(
            this, m_controller.convertTo(kind), [] {}, ignoreFailure);
    } else if (value == noteMenu::space) {
        const QString space = note.space == u"work" ? QStringLiteral("personal") : QStringLiteral("work");
        continueOn(
            this, m_controller.setSpace(space), [] {}, ignoreFailure);
    } else if (value == noteMenu::project) {
        linkProject(note);
    } else if (value == noteMenu::markdown) {
        addChecklist();
    } else if (value == noteMenu::color) {
        pickColor(this, l10n, note.color).then(this, [self](const std::optional<QString>& color) {
            // No colour means the picker was dismissed, and the note keeps the one it has.
            if (self && color)
                continueOn(
                    self.data(), self->m_controller.setColor(*color), [] {}, ignoreFailure);
        });
    } else if (value == noteMenu::archive) {
        archive(note);
    } else if (value == noteMenu::publicLink) {
        showPublicLinkDialog(this, m_appServices, note.id, QStringLiteral("note"), note.title);
    } else if (value == noteMenu::exportText) {
        exportNote(note);
    } else if (value == noteMenu::importText) {
        importNote(note);
    } else if (value == noteMenu::remove) {
        remove(note);
    }
}

void NoteScreen::addChecklist()
{
    // The text is changed before editAt is called, so the end where the caret goes is the end of
    // the note with the checklist in it.
    m_controller.addChecklist();
    editAt(-1);
}

void NoteScreen::rename(const db::Note& note)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    QPointer<NoteScreen> self(this);
    promptText(this, l10n, l10n.noteTitleHint(), l10n.noteRenameTitle(), l10n.save(), note.title)
        .then(this, [self](const std::optional<QString>& title) {
            // A dismissed prompt gives no title and an emptied one gives an empty title; both
            // leave the name alone.
            if (self && title && !title->isEmpty())
                continueOn(
                    self.data(), self->m_controller.rename(*title), [] {}, ignoreFailure);
        });
}

void NoteScreen::linkProject(const db::Note& note)
{
    // The projects may not have been read yet: the sheet opens once they have, with all of them.
    m_appServices.projectsProvider.whenReady(this, [this, note](const auto&) {
        QPointer<NoteScreen> self(this);
        const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
        pickProject(this, m_appServices, l10n.noteLinkProjectHeader(), l10n.noteNoProject(), note.projectId,
                    editableProject)
            .then(this, [self](const std::optional<QString>& chosen) {
                if (!self || !chosen)
                    return;
                // A project shared with the user to view only takes no note, nor gives one up.
                continueOn(
                    self.data(), self->m_controller.setProject(*chosen), [] {},
                    [self](std::exception_ptr failure) {
                        if (self)
                            tellIfViewOnly(self, self->m_appServices, failure);
                    });
            });
    });
}

void NoteScreen::archive(const db::Note& note)
{
    QPointer<NoteScreen> self(this);
    AppServices* appServices = &m_appServices;
    continueOn(
        this, m_controller.setArchived(!note.archived),
        [self, appServices, note] {
            // The captured note holds the state before the change, so note.archived means it has
            // just been restored. The page then stays open and no undo is offered.
            if (!self || note.archived)
                return;
            // The page goes with closeDetail; the undo bar belongs to its window.
            QWidget* window = self->window();
            // The window is taken before this call because the page may not be used after it. For
            // the same reason the code below reaches the services through its own pointer, and the
            // undo step uses a static method with the note's id.
            closeDetail(self);
            const AppLocalizations& l10n = appServices->localizationProvider.read().l10n();
            showUndo(
                window, l10n, l10n.noteArchived(),
                [appServices, id = note.id] { NoteScreenController::unarchive(*appServices, id); },
                &appServices->timers());
        },
        ignoreFailure);
}

void NoteScreen::exportNote(const db::Note& note)
{
    saveTextFile(this, m_appServices.localizationProvider.read(), noteFileName(note), noteAsMarkdown(note),
                 m_pickSavePath);
}

void NoteScreen::importNote(const db::Note& note)
{
    QPointer<NoteScreen> self(this);
    AppServices* appServices = &m_appServices;
    m_pickTextFile(this, [self, appServices, note](const TextFilePick& pick) {
        if (!self)
            return;
        const AppLocalizations& l10n = appServices->localizationProvider.read().l10n();
        // Three outcomes are told apart: an error is shown, no file means the choice was
        // dismissed, and only a file goes on to be imported.
        if (pick.error) {
            Toast::show(self, importErrorText(l10n, *pick.error), {}, Toast::defaultDuration,
                        &appServices->timers());
            return;
        }
        if (!pick.file)
            return;
        // Only the body of the parsed file is used, so the note keeps its title. importBody hands
        // back the text it replaced, which the undo step holds until it is needed.
        const ImportedNote imported = parseMarkdownImport(pick.file->name, pick.file->text);
        continueOn(
            self.data(), self->m_controller.importBody(imported.body),
            [self, appServices, id = note.id, name = pick.file->name](const QString& previous) {
                if (!self)
                    return;
                const AppLocalizations& messages = appServices->localizationProvider.read().l10n();
                showUndo(
                    self, messages, messages.noteImported(name),
                    [self, appServices, id, previous] {
                        // While the page is open, the old text goes back through its own
                        // controller, whose document the editor shows. Once the page has closed,
                        // the static method restores it from the services and the note's id.
                        if (self)
                            self->m_controller.restoreBody(previous);
                        else
                            NoteScreenController::restoreBody(*appServices, id, previous);
                    },
                    &appServices->timers());
            },
            ignoreFailure);
    });
}

void NoteScreen::remove(const db::Note& note)
{
    QPointer<NoteScreen> self(this);
    AppServices* appServices = &m_appServices;
    continueOn(
        this, m_controller.deleteNote(),
        [self, appServices, note] {
            if (!self)
                return;
            const AppLocalizations& l10n = appServices->localizationProvider.read().l10n();
            // The undo step keeps the whole note, not just its id, because the note has been
            // deleted by then. The bar is shown on the window, looked up while the page still
            // belongs to it, so that it stays when closeDetail takes the page away.
            showUndo(
                self->window(), l10n, l10n.noteDeleted(),
                [appServices, note] { NoteScreenController::restoreNote(*appServices, note); },
                &appServices->timers());
            closeDetail(self);
        },
        ignoreFailure);
}

} // namespace tavrik::ui
