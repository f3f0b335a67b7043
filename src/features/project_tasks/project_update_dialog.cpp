/*
 * Runs a dialog that collects a text, a voice note or both, and posts them as one project update.
 * User actions and the signals of the capture session change m_rec, m_mediaId, m_error and
 * m_posting, and refresh() then derives the visible controls from these fields. A recording goes
 * from recording through uploading back to idle, and its stored media item is kept as m_mediaId
 * until the post; dictated words go straight into the text field and skip the upload. Posting is
 * possible only while idle. The function that shows the dialog returns a future tied to its
 * finished signal.
 */
#include "features/project_tasks/project_update_dialog.h"

#include "core/app_services.h"
#include "core/desktop_windows.h"
#include "core/direction/text_direction.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "data/api/api_client.h"
#include "data/repository/repository.h"
#include "features/project_tasks/project_task_writes.h"
#include "features/shared/progress_circle.h"
#include "features/media/media_play_button.h"
#include "features/shared/dialog_title_row.h"
#include "features/shared/flow_layout.h"
#include "features/shared/icons.h"
#include "features/shared/plain_tool_tip.h"
#include "features/voice/elapsed_time.h"
#include "features/voice/voice_capture_session.h"
#include "features/voice/voice_icons.h"
#include "l10n/gen/app_localizations.h"
#include "platform/continue_on.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// Shared by the function that shows the dialog and the one that looks it up. The QPointer turns
// null by itself when the dialog is deleted, so no caller gets a dangling pointer.
QPointer<ProjectUpdateDialog>& shownUpdateDialog()
{
    static QPointer<ProjectUpdateDialog> shown;
    return shown;
}

// A synced name can be a paragraph of any length: the title, the window's name and the tool tip get as
// much of it as a long title holds, not all of it.
QString shownName(const QString& name)
{
    // Counted in UTF-16 units, as QString stores them.
    constexpr qsizetype longest = 300;
    if (name.size() <= longest)
        return name;
    // A cut after a high surrogate would leave half a character. If unit 300 is the first half of
    // an emoji, 299 units are kept and the emoji is dropped whole; otherwise 300 are kept, and the
    // ellipsis follows in both cases.
    const qsizetype cut = name.at(longest - 1).isHighSurrogate() ? longest - 1 : longest;
    return name.left(cut) + QChar(0x2026);
}

QString tonalSheet(const QColor& background, const QColor& text)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                          " padding: 8px 14px; font-weight: 600; }")
        .arg(background.name(), text.name());
}

} // namespace

// Connects the session before anything can start it, builds the widgets once, then fills in texts
// and colours. Later changes only show, hide or relabel these widgets; the play button is the
// exception, as it is rebuilt for each media item.
ProjectUpdateDialog::ProjectUpdateDialog(AppServices& appServices, db::Project project,
                                         bool openProjectButton, QWidget* parent)
    : QDialog(parent)
    , m_appServices(appServices)
    , m_project(std::move(project))
    , m_offersOpenProject(openProjectButton)
    , m_session(std::make_unique<VoiceCaptureSession>(appServices))
{
    setObjectName(QStringLiteral("projectUpdateDialog"));
    // The state turns to recording on this signal and not on the click, so a start that is refused
    // never shows the stop button. An error from an earlier attempt is cleared here.
    connect(m_session.get(), &VoiceCaptureSession::started, this, [this] {
        m_rec = Rec::recording;
        setError(std::nullopt);
    });
    // Each tick repaints the elapsed time in the label of the stop button.
    connect(m_session.get(), &VoiceCaptureSession::ticked, this, &ProjectUpdateDialog::refresh);
    connect(m_session.get(), &VoiceCaptureSession::wordsHeard, this, &ProjectUpdateDialog::showWords);
    // Carries on what stopRecording() began: the finished file goes to the upload while m_rec
    // stays at uploading.
    connect(m_session.get(), &VoiceCaptureSession::recorded, this, [this](const VoiceRecording& recording) {
        uploadRecording(recording.path, recording.durationMs);
    });
    // Refused, not started, cut off or not saved: the line under the controls says why.
    connect(m_session.get(), &VoiceCaptureSession::failed, this, [this](const QString& reason) {
        m_rec = Rec::idle;
        setError(reason);
    });

    auto* page = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content sits on the dialog's own background.
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    // With the width fixed and the horizontal scroll bar off, long labels wrap and the page grows
    // downwards only.
    content->setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    DialogTitleRow titleRow = makeDialogTitleRow(content);
    m_title = titleRow.title;
    m_title->setObjectName(QStringLiteral("projectUpdateTitle"));
    m_close = titleRow.close;
    connect(m_close, &QToolButton::clicked, this, &ProjectUpdateDialog::closeDialog);
    column->addLayout(titleRow.layout);

    m_text = new QPlainTextEdit(content);
    m_text->setObjectName(QStringLiteral("projectUpdateText"));
    // Tab moves on to the next control instead of typing a tab character, which keeps the dialog
    // usable from the keyboard.
    m_text->setTabChangesFocus(true);
    new AutoDirection(m_text);
    const int line = m_text->fontMetrics().lineSpacing();
    // Room for three to six lines plus 24 pixels. With a line spacing of 17 the field is between
    // 75 and 126 pixels high, and longer text scrolls inside it.
    m_text->setMinimumHeight(line * 3 + 24);
    m_text->setMaximumHeight(line * 6 + 24);
    column->addWidget(m_text);

    m_attached = new QWidget(content);
    auto* attached = new QHBoxLayout(m_attached);
    attached->setContentsMargins(0, 0, 0, 0);
    attached->setSpacing(6);
    // Stays empty until refreshAttachment() puts a play button into it.
    m_playHost = new QVBoxLayout;
    m_playHost->setContentsMargins(0, 0, 0, 0);
    attached->addLayout(m_playHost);
    m_attachedText = new QLabel(m_attached);
    m_attachedText->setTextFormat(Qt::PlainText);
    m_attachedText->setObjectName(QStringLiteral("secondaryText"));
    attached->addWidget(m_attachedText, 1);
    m_removeRecording = new QToolButton(m_attached);
    m_removeRecording->setAutoRaise(true);
    // Only the link to the media item is dropped. A transcript already added to the text stays
    // there, and the record button goes back to its first wording.
    connect(m_removeRecording, &QToolButton::clicked, this, [this] {
        m_mediaId.reset();
        refresh();
    });
    attached->addWidget(m_removeRecording);
    column->addWidget(m_attached);

    auto* controlsRow = new QHBoxLayout;
    auto* controls = new QWidget(content);
    auto* flow = new FlowLayout(controls, 0, 8, 6);
    m_openProject = new QPushButton(controls);
    m_openProject->setObjectName(QStringLiteral("textButton"));
    connect(m_openProject, &QPushButton::clicked, this, &ProjectUpdateDialog::openProject);
    flow->addWidget(m_openProject);
    m_transcribing = new QWidget(controls);
    auto* transcribing = new QHBoxLayout(m_transcribing);
    transcribing->setContentsMargins(4, 0, 4, 0);
    transcribing->addWidget(new ProgressCircle(16, m_transcribing));
    m_transcribingText = new QLabel(m_transcribing);
    m_transcribingText->setTextFormat(Qt::PlainText);
    transcribing->addWidget(m_transcribingText);
    flow->addWidget(m_transcribing);
    m_record = new QPushButton(controls);
    m_record->setObjectName(QStringLiteral("projectUpdateRecord"));
    m_record->setCursor(Qt::PointingHandCursor);
    // One button both starts and stops, so the state at the moment of the click decides. It is
    // hidden during an upload.
    connect(m_record, &QPushButton::clicked, this, [this] {
        if (m_rec == Rec::recording)
            stopRecording();
        else
            startRecording();
    });
    flow->addWidget(m_record);
    m_discard = new QPushButton(controls);
    m_discard->setObjectName(QStringLiteral("textButton"));
    connect(m_discard, &QPushButton::clicked, this, &ProjectUpdateDialog::discard);
    flow->addWidget(m_discard);
    controlsRow->addWidget(controls, 1);
    m_post = new QPushButton(content);
    m_post->setObjectName(QStringLiteral("filledButton"));
    connect(m_post, &QPushButton::clicked, this, &ProjectUpdateDialog::post);
    controlsRow->addWidget(m_post, 0, Qt::AlignTop);
    column->addLayout(controlsRow);

    m_listening = new QLabel(content);
    m_listening->setTextFormat(Qt::PlainText);
    m_listening->setWordWrap(true);
    column->addWidget(m_listening);
    m_errorLabel = new QLabel(content);
    m_errorLabel->setObjectName(QStringLiteral("projectUpdateError"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(errorRed.name()));
    column->addWidget(m_errorLabel);
    column->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    // Slightly wider than the content, so that the fixed width of 420 fits into the viewport.
    scroll->setMinimumWidth(contentWidth + 4);
    page->addWidget(scroll);
    m_text->setFocus();
    // Needs every widget built above, since it writes to them without null checks.
    retranslate();
    // retranslate() covers the fixed texts only; the record button's label depends on the state
    // and is written by refresh().
    connect(&appServices.localizationProvider.read(), &Localization::changed, this, [this] {
        retranslate();
        refresh();
    });
    // Runs refresh too, which colours the record button.
    followTheme(this, [this] { restyle(); });
}

void ProjectUpdateDialog::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const QString title = l10n.projectUpdateTitle(shownName(m_project.name));
    setWindowTitle(title);
    // The title is elided to 372 pixels, which leaves 48 of the content width for the rest of the
    // row. The tool tip carries the longer form.
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, contentWidth - 48));
    m_title->setToolTip(plainToolTip(title));
    m_close->setToolTip(l10n.close());
    m_text->setPlaceholderText(l10n.projectUpdateHint());
    m_attachedText->setText(l10n.projectUpdateVoiceAttached());
    m_removeRecording->setToolTip(l10n.projectUpdateRemoveRecording());
    m_openProject->setText(l10n.projectUpdateOpenProject());
    m_transcribingText->setText(l10n.projectUpdateTranscribing());
    m_discard->setText(l10n.voiceDiscard());
    m_post->setText(l10n.projectPostUpdate());
    m_listening->setText(l10n.projectUpdateListening());
}

// Sets the colours that depend on the theme alone. Those that also depend on the recording state
// are left to refresh(), which is called last.
void ProjectUpdateDialog::restyle()
{
    const QString muted = AppColors::neutral500().name();
    m_attachedText->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
    m_listening->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(muted));
    m_removeRecording->setIcon(makeIcon(Icon::close, AppColors::neutral500(), 14));
    m_openProject->setIcon(shapeIcon(voiceIcons::openFolder, AppColors::current().accent, 18));
    refresh();
}

// Defined here, where VoiceCaptureSession is a complete type. The header only declares that class,
// and the unique_ptr could not delete it from there.
ProjectUpdateDialog::~ProjectUpdateDialog() = default;

int ProjectUpdateDialog::seconds() const
{
    return m_session->seconds();
}

// Only asks the session to start. m_rec remains idle until the session reports started or failed.
void ProjectUpdateDialog::startRecording()
{
    if (m_rec != Rec::idle)
        return;
    // Saved before the session starts, so the first words heard already have a text to follow.
    m_textBeforeWords = m_text->toPlainText();
    m_session->start();
}

void ProjectUpdateDialog::showWords(const QString& words)
{
    // The words of one listening replace each other after the text it began with.
    if (!m_session->dictating() || !isVisible())
        return;
    // The whole field is rebuilt from the saved text each time. With "Done" saved and "pump", then
    // "pump fixed" heard, it ends as "Done", a line break and "pump fixed". An empty start gets no
    // leading line break.
    m_text->setPlainText(m_textBeforeWords.isEmpty() ? words : m_textBeforeWords + QLatin1Char('\n') + words);
}

// Ends a capture in one of two ways: dictation has its words in the text already and goes straight
// to idle, while a recording still has to be uploaded.
void ProjectUpdateDialog::stopRecording()
{
    if (m_rec != Rec::recording)
        return;
    // Asked before stop(), because the answer belongs to the capture that is still running.
    if (m_session->dictating()) {
        m_session->stop();
        m_rec = Rec::idle;
        refresh();
        return;
    }
    // Set before stop(), so that a recorded or failed signal sent from within that call finds the
    // state in place and its own change is not overwritten afterwards.
    m_rec = Rec::uploading;
    refresh();
    m_session->stop();
}

void ProjectUpdateDialog::uploadRecording(const QString& path, qint64 durationMs)
{
    // The id is made here and goes along with the upload, but attach() takes the id from the
    // reply.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    AppServices& appServices = m_appServices;
    // The follow-up belongs to the container, not to the dialog: closed meanwhile, the media item is
    // still stored. The recording is either on the server or not kept for a later try: the file goes
    // either way.
    QFuture<Json> stored = appServices.apiClientProvider.read()
                               .uploadMedia(path, QStringLiteral("audio"), id, durationMs)
                               .then(&appServices,
                                     [&appServices, path](const Json& media) {
                                         QFile::remove(path);
                                         // Passes on the server's reply instead of the stored row,
                                         // since attach() reads the transcript from it. This
                                         // handler itself returns a future, so unwrap() flattens
                                         // the result to a plain QFuture<Json>.
                                         return appServices.repositoryProvider.read().upsertMedia(media).then(
                                             [media](const db::MediaItem&) { return media; });
                                     })
                               .unwrap()
                               .onFailed(&appServices, [path](const std::exception&) -> Json {
                                   // Reached when the upload or the storing fails. In the second
                                   // case the file is already gone and remove() merely returns
                                   // false. The rethrow keeps the future failed, so uploadFailed()
                                   // still gets the error.
                                   QFile::remove(path);
                                   throw;
                               });
    // These two handlers touch widgets, so unlike the steps above they are bound to the dialog.
    continueOn(
        this, std::move(stored), [this](const Json& media) { attach(media); },
        [this](std::exception_ptr error) { uploadFailed(error); });
}

// Ends a successful upload: it links the media item to the update and adds the transcript below
// what was typed. A missing transcript does not undo the attachment.
void ProjectUpdateDialog::attach(const Json& media)
{
    const QString transcript = textField(media, "transcript").trimmed();
    m_mediaId = textField(media, "id");
    if (!transcript.isEmpty()) {
        // Read now and not when recording began, so text typed during the upload is kept above the
        // transcript.
        const QString typed = m_text->toPlainText().trimmed();
        m_text->setPlainText(typed.isEmpty() ? transcript : typed + QLatin1Char('\n') + transcript);
    } else if (textField(media, "transcription_status") == QLatin1String("failed")) {
        // The recording itself is stored, so it stays attached and can be posted with this message
        // showing.
        m_error = m_appServices.localizationProvider.read().l10n().projectUpdateTranscriptionFailed();
    }
    m_rec = Rec::idle;
    refresh();
}

// m_mediaId is left as it was, so a recording attached earlier survives a failed second one.
void ProjectUpdateDialog::uploadFailed(std::exception_ptr error)
{
    m_error = api::ApiClient::describe(error);
    m_rec = Rec::idle;
    refresh();
}

// Does nothing unless a capture is running, which lets openProject() and closeDialog() call it in
// any state. An upload under way is not stopped by it.
void ProjectUpdateDialog::discard()
{
    if (m_rec != Rec::recording)
        return;
    m_session->cancel();
    m_rec = Rec::idle;
    refresh();
}

void ProjectUpdateDialog::post()
{
    const QString text = m_text->toPlainText().trimmed();
    // Text made of spaces alone counts as empty and needs a voice note to go with it. The checks
    // are repeated here because post() is public and can be called without the button.
    if ((text.isEmpty() && !m_mediaId) || m_posting || m_rec != Rec::idle)
        return;
    // Set before the write begins, so a second call returns early. It is cleared only on failure,
    // since success closes the dialog.
    m_posting = true;
    refresh();
    const QString body =
        text.isEmpty() ? m_appServices.localizationProvider.read().l10n().projectUpdateVoiceOnlyBody() : text;
    const db::Project project = m_project;
    const std::optional<QString> mediaId = m_mediaId;
    continueOn(
        this, postProjectUpdate(m_appServices, project, body, mediaId),
        [this](const db::ProjectUpdate&) { accept(); },
        [this](std::exception_ptr error) {
            // Text and attachment are untouched, so the user can post again at once.
            m_posting = false;
            setError(api::ApiClient::describe(error));
        });
}

void ProjectUpdateDialog::openProject()
{
    DesktopWindows* desktop = m_appServices.desktopProvider.value();
    discard();
    const QString route = QStringLiteral("/project/") + m_project.id;
    // Taken together with the route before accept(), so that nothing below reads a member of a
    // dialog that may be set to delete itself on closing.
    AppServices& appServices = m_appServices;
    accept();
    if (desktop)
        appServices.routerProvider.read().push(route);
    else
        appServices.requestShowMain(route);
}

void ProjectUpdateDialog::closeDialog()
{
    discard();
    reject();
}

void ProjectUpdateDialog::setError(std::optional<QString> text)
{
    m_error = std::move(text);
    refresh();
}

// Shows or hides the attachment row, and swaps the play button only when the media item has
// changed.
void ProjectUpdateDialog::refreshAttachment()
{
    const bool shown = m_mediaId && m_rec != Rec::recording;
    m_attached->setVisible(shown);
    // refresh() runs on every tick of a recording. Without this check the play button would be
    // destroyed and rebuilt each time.
    if (m_mediaId == m_shownMediaId)
        return;
    m_shownMediaId = m_mediaId;
    // takeAt() hands over the layout item but not its widget, so both are deleted.
    while (QLayoutItem* item = m_playHost->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_mediaId)
        m_playHost->addWidget(new MediaPlayButton(m_appServices, *m_mediaId, 22, {}, m_attached));
}

// Brings all state-dependent widgets in line with the fields. It can be called repeatedly, and
// whoever changes one of those fields has to call it afterwards.
void ProjectUpdateDialog::refresh()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    refreshAttachment();
    m_openProject->setVisible(m_offersOpenProject);
    m_transcribing->setVisible(m_rec == Rec::uploading);
    m_record->setVisible(m_rec != Rec::uploading);
    const bool recording = m_rec == Rec::recording;
    if (recording) {
        m_record->setText(l10n.projectUpdateStop(elapsedTime(m_session->seconds())));
        m_record->setIcon(shapeIcon(voiceIcons::stop, Qt::white, 18));
        m_record->setStyleSheet(tonalSheet(errorRed, Qt::white));
    } else {
        m_record->setText(m_mediaId ? l10n.projectUpdateRecordAgain() : l10n.projectUpdateRecord());
        m_record->setIcon(makeIcon(Icon::microphone, AppColors::accent700(), 18));
        m_record->setStyleSheet(tonalSheet(AppColors::accent100(), AppColors::accent700()));
    }
    m_discard->setVisible(recording);
    // Empty text does not disable the button; post() simply returns in that case.
    m_post->setEnabled(!m_posting && m_rec == Rec::idle);
    m_listening->setVisible(recording && m_session->dictating());
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
}

// Does not block: open() returns at once, and the caller learns of the closing through the future,
// whether the dialog was accepted or rejected.
QFuture<void> showProjectUpdateDialog(QWidget* context, AppServices& appServices, const db::Project& project,
                                      bool openProjectButton)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* dialog = new ProjectUpdateDialog(appServices, project, openProjectButton,
                                           context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    shownUpdateDialog() = dialog;
    // The lambda shares ownership of the promise, which keeps it alive after this function
    // returns. If the dialog is destroyed without finishing, the promise goes with it and the
    // future is cancelled.
    QObject::connect(dialog, &QDialog::finished, dialog, [promise](int) { promise->finish(); });
    dialog->open();
    return promise->future();
}

ProjectUpdateDialog* openProjectUpdateDialog()
{
    return shownUpdateDialog();
}

} // namespace tavrik::ui
