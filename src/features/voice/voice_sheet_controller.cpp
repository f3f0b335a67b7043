/*
 * Takes a voice capture from speech, an audio file or a ready transcript to a saved note or saved
 * tasks. A stage value steers it: a recording goes from idle through recording and uploading to
 * review, while a dictation skips the upload. Public calls check the stage or the data they need,
 * start asynchronous work through continueOn, and its callbacks store the result before moving the
 * stage. The widgets learn of this through changed, transcriptReplaced and finished. Saving runs
 * from review, or straight from the audio file when the upload failed, and one saving flag covers
 * both ways.
 */
#include "features/voice/voice_sheet_controller.h"

#include "core/app_services.h"
#include "data/api/api_client.h"
#include "data/domain/title_cut.h"
#include "data/media/pending_uploads.h"
#include "data/repository/repository.h"
#include "data/repository/repository_support.h"
#include "features/shared/view_only_refusal.h"
#include "features/voice/voice_capture_session.h"
#include "l10n/gen/app_localizations.h"
#include "platform/continue_on.h"

#include <QFile>
#include <QUuid>

namespace tavrik::ui {

namespace {

// Used only by save() for a note, whose title comes from the first line of the text. Task titles
// leave this class uncut.
constexpr qsizetype noteTitleLimit = 60;
constexpr qsizetype noteTitleKeep = 57;

// Zero stands for an unknown length and is left out of the request: an imported file keeps the
// initial m_durationMs of 0 and gives nullopt, while a recording of 4200 ms gives 4200.
std::optional<qint64> sentDuration(qint64 durationMs)
{
    if (durationMs >= 1)
        return durationMs;
    return std::nullopt;
}

} // namespace

// An audio path in the opening is only stored here: the stage stays idle until someone calls
// upload(). The path is moved out of opening, so later code must read m_recordingPath instead.
VoiceSheetController::VoiceSheetController(AppServices& appServices, VoiceTarget target,
                                           VoiceSheetOpening opening, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
    , m_target(std::move(target))
    , m_session(std::make_unique<VoiceCaptureSession>(appServices))
    , m_recordingPath(std::move(opening.audioPath))
    , m_ownsRecording(opening.ownsAudioFile)
{
    connect(m_session.get(), &VoiceCaptureSession::started, this, [this] {
        m_error.reset();
        setStage(VoiceStage::recording);
    });
    // The session holds the running time and seconds() reads it from there, so a tick needs no
    // state here, only a redraw.
    connect(m_session.get(), &VoiceCaptureSession::ticked, this, &VoiceSheetController::changed);
    // Words that arrive outside a dictation are dropped, so they can't overwrite a transcript that
    // came from the server or the keyboard.
    connect(m_session.get(), &VoiceCaptureSession::wordsHeard, this, [this](const QString& words) {
        if (m_session->dictating())
            replaceTranscript(words);
    });
    connect(m_session.get(), &VoiceCaptureSession::recorded, this, &VoiceSheetController::recorded);
    connect(m_session.get(), &VoiceCaptureSession::failed, this, &VoiceSheetController::captureFailed);
    // Starting in review lets save() and extract() work at once, as both refuse any other stage.
    if (opening.transcript) {
        m_transcript = *opening.transcript;
        m_stage = VoiceStage::review;
    }
}

// With nothing queued m_keptPath is empty, which differs from any set path, so our recording is
// removed. After queueFile() both paths are equal and the file stays for the queue. A file the
// user picked is never removed here, because m_ownsRecording is false for it.
VoiceSheetController::~VoiceSheetController()
{
    // A recording of ours that the sheet did not keep for later is of no use once it closes: the
    // server has it, or the user left it.
    if (m_ownsRecording && m_recordingPath && m_keptPath != m_recordingPath)
        QFile::remove(*m_recordingPath);
}

QString VoiceSheetController::hint() const
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    switch (m_stage) {
    case VoiceStage::idle:
        return dictatesOnDevice(m_appServices.settings) ? l10n.voiceSheetHintIdleDevice()
                                                        : l10n.voiceSheetHintIdleServer();
    case VoiceStage::recording:
        // While idle the settings tell which kind would start; once a capture runs, the session
        // tells which kind it really is.
        return dictating() ? l10n.voiceSheetHintListening() : l10n.voiceSheetHintRecording();
    case VoiceStage::uploading:
        return l10n.voiceSheetHintUploading();
    case VoiceStage::review:
        return l10n.voiceSheetHintReview();
    case VoiceStage::extracting:
        return l10n.voiceSheetHintExtracting();
    }
    // Reached only if the stage holds none of the listed values. The switch has no default label,
    // so a compiler can warn when a new stage lacks its hint.
    return {};
}

// Text of spaces and line breaks alone counts as empty. Only the text is judged here; extract()
// adds the checks of stage and target.
bool VoiceSheetController::canExtract() const
{
    return !m_transcript.trimmed().isEmpty();
}

// An error with a file but no media id means the audio has not been taken in by the server, so
// queueing it makes sense. A list is required because the queued file hangs on a task created in
// it.
bool VoiceSheetController::offersSaveForLater() const
{
    return m_error && !m_mediaId && m_recordingPath && !m_target.isNote && m_target.listId;
}

QString VoiceSheetController::saveLabel() const
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    if (m_target.isNote)
        return l10n.voiceSheetAddNote();
    // With no task ticked saveTasks() falls back to one task made of the whole text, hence the
    // singular label. Three extracted tasks with one unticked give the label for 2.
    if (!m_extracted || m_ticked.isEmpty())
        return l10n.voiceSheetAddTask();
    return l10n.voiceSheetAddTasks(int(m_ticked.size()));
}

// Emits changed but not transcriptReplaced, so an editor that reports typing is not told to
// replace its own text.
void VoiceSheetController::setTranscript(const QString& text)
{
    if (text == m_transcript)
        return;
    m_transcript = text;
    emit changed();
}

void VoiceSheetController::toggleTicked(int index)
{
    // Valid indexes run from 0 to size - 1: with three tasks, -1 and 3 are ignored, as is
    // everything before an extraction.
    if (!m_extracted || index < 0 || index >= int(m_extracted->size()))
        return;
    // remove() returns true when the index was ticked, so one lookup both unticks it and decides
    // whether to tick it.
    if (!m_ticked.remove(index))
        m_ticked.insert(index);
    emit changed();
}

bool VoiceSheetController::dictating() const
{
    return m_session->dictating();
}

int VoiceSheetController::seconds() const
{
    return m_session->seconds();
}

// The stage is left alone here. It becomes recording when the session reports started, so a
// capture that fails to begin leaves the sheet idle.
void VoiceSheetController::start()
{
    if (m_stage == VoiceStage::idle)
        m_session->start();
}

void VoiceSheetController::stop()
{
    if (m_stage != VoiceStage::recording)
        return;
    // A dictation has already filled the transcript through wordsHeard, so there is no file to
    // wait for and review follows directly.
    if (m_session->dictating()) {
        m_session->stop();
        setStage(VoiceStage::review);
        return;
    }
    // Nothing else may start while the recorder finishes its file.
    setStage(VoiceStage::uploading);
    // Comes after the stage change so that a failure reported during the stop ends in idle; in the
    // reverse order, uploading would overwrite it.
    m_session->stop();
}

void VoiceSheetController::recorded(const VoiceRecording& recording)
{
    // A new recording replaces one whose upload failed; ours is not needed any more.
    if (m_ownsRecording && m_recordingPath && *m_recordingPath != recording.path)
        QFile::remove(*m_recordingPath);
    // Path and duration must be set before upload(), which reads both from the members.
    m_recordingPath = recording.path;
    m_ownsRecording = true;
    m_durationMs = recording.durationMs;
    upload();
}

void VoiceSheetController::captureFailed(const QString& reason)
{
    m_error = reason;
    setStage(VoiceStage::idle);
}

void VoiceSheetController::discard()
{
    if (m_stage != VoiceStage::recording)
        return;
    // Read before cancel(), so the answer describes the capture being dropped whatever cancelling
    // does to the session.
    const bool dictated = m_session->dictating();
    m_session->cancel();
    // Dictated words are already in the transcript and go with the capture; a recording has not
    // touched the text, so it stays.
    if (dictated)
        replaceTranscript({});
    setStage(VoiceStage::idle);
}

// Runs in two steps: the server takes the file, then its answer is stored in the local repository,
// and only then does uploaded() set m_mediaId. A failure in either step returns to idle with an
// error and keeps m_recordingPath, so retry() can send the file again.
void VoiceSheetController::upload()
{
    if (!m_recordingPath)
        return;
    m_error.reset();
    setStage(VoiceStage::uploading);
    // Each attempt gets a new id, a repeated one included.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    continueOn(
        this,
        m_appServices.apiClientProvider.read().uploadMedia(*m_recordingPath, QStringLiteral("audio"), id,
                                                           sentDuration(m_durationMs)),
        [this](const Json& media) {
            continueOn(
                this, m_appServices.repositoryProvider.read().upsertMedia(media),
                [this, media](const db::MediaItem&) { uploaded(media); },
                [this](std::exception_ptr error) {
                    m_error = api::ApiClient::describe(error);
                    setStage(VoiceStage::idle);
                });
        },
        [this](std::exception_ptr error) {
            m_error = api::ApiClient::describe(error);
            setStage(VoiceStage::idle);
        });
}

void VoiceSheetController::uploaded(const Json& media)
{
    m_mediaId = textField(media, "id");
    // The server keeps the recording now; a file of our own is not needed any more.
    if (m_ownsRecording && m_recordingPath)
        QFile::remove(*m_recordingPath);
    // A failed transcription still leads to review: the media id exists by now, so retry() can ask
    // for a new transcription, and the user can type the text.
    replaceTranscript(textField(media, "transcript"));
    if (textField(media, "transcription_status") == QLatin1String("failed"))
        m_error = m_appServices.localizationProvider.read().l10n().voiceSheetTranscriptionFailed();
    setStage(VoiceStage::review);
}

// Without a media id the file itself is sent again; with one, the server is asked to transcribe
// what it already holds. A failure of that second kind returns to review, where the present
// transcript remains usable. A successful answer replaces the transcript, typed changes included.
void VoiceSheetController::retry()
{
    if (!m_mediaId) {
        upload();
        return;
    }
    setStage(VoiceStage::uploading);
    const auto failed = [this](std::exception_ptr error) {
        m_error = api::ApiClient::describe(error);
        setStage(VoiceStage::review);
    };
    continueOn(
        this, m_appServices.apiClientProvider.read().retranscribe(*m_mediaId),
        [this, failed](const Json& media) {
            continueOn(
                this, m_appServices.repositoryProvider.read().upsertMedia(media),
                [this, media](const db::MediaItem&) {
                    replaceTranscript(textField(media, "transcript"));
                    if (textField(media, "transcription_status") == QLatin1String("failed"))
                        m_error = m_appServices.localizationProvider.read().l10n().voiceSheetStillFailing();
                    else
                        m_error.reset();
                    setStage(VoiceStage::review);
                },
                failed);
        },
        failed);
}

void VoiceSheetController::extract()
{
    if (m_stage != VoiceStage::review || !canExtract() || m_target.isNote)
        return;
    m_error.reset();
    setStage(VoiceStage::extracting);
    continueOn(
        this, m_appServices.apiClientProvider.read().extractTasks(m_transcript),
        [this](const std::vector<Json>& tasks) {
            m_extracted = tasks;
            // Ticks are indexes into m_extracted, so those of an earlier extraction must go when
            // the list is replaced. All new tasks start ticked: three give {0, 1, 2}.
            m_ticked.clear();
            for (int i = 0; i < int(tasks.size()); ++i)
                m_ticked.insert(i);
            if (tasks.empty())
                m_error = m_appServices.localizationProvider.read().l10n().voiceSheetNoTasks();
            setStage(VoiceStage::review);
        },
        [this](std::exception_ptr error) {
            m_error = api::ApiClient::describe(error);
            setStage(VoiceStage::review);
        });
}

void VoiceSheetController::save()
{
    const QString text = m_transcript.trimmed();
    if (text.isEmpty() || m_saving || m_stage != VoiceStage::review)
        return;
    // Blocks a second press while the write runs. Each path that leaves the sheet open must clear
    // it again, or no further save would start.
    m_saving = true;
    const auto stayOpen = [this](std::exception_ptr) { m_saving = false; };
    if (m_target.isNote) {
        repo::NewNote note;
        note.body = text;
        note.isVoice = true;
        note.mediaId = m_mediaId;
        const QString title = domain::cutTitle(domain::firstLine(text), noteTitleLimit, noteTitleKeep);
        continueOn(
            this,
            m_appServices.write([title, note](repo::Repository& r) { return r.createNote(title, note); }),
            [this](const db::Note& created) {
                // The reference is taken first because a receiver of finished() may destroy this
                // controller; after the signal no member is touched.
                AppServices& appServices = m_appServices;
                emit finished();
                appServices.routerProvider.read().push(QStringLiteral("/note/") + created.id);
            },
            stayOpen);
        return;
    }
    if (!m_target.listId) {
        m_saving = false;
        return;
    }
    scheduledDateFor(*m_target.listId, [this](std::optional<QDateTime> date) { saveTasks(date); });
}

// Both callers have set m_saving before this lookup. If it fails, then is not called and the flag
// is cleared here, so a new save can start.
void VoiceSheetController::scheduledDateFor(const QString& listId,
                                            std::function<void(std::optional<QDateTime>)> then)
{
    continueOn(
        this, m_appServices.repositoryProvider.read().mainList(),
        [this, listId, then](const std::optional<db::TaskList>& main) {
            if (main && main->id == listId)
                then(repo::dateOnly(m_appServices.clock().now()));
            else
                then(std::nullopt);
        },
        [this](std::exception_ptr) { m_saving = false; });
}

void VoiceSheetController::saveTasks(const std::optional<QDateTime>& date)
{
    const QString text = m_transcript.trimmed();
    // The ticked tasks in the server's order, or the whole text when none is kept; the first carries the
    // voice.
    std::vector<repo::TaskDraft> drafts;
    // Counting through the indexes keeps the order, which a QSet does not. From A, B, C with {0,
    // 2} ticked come drafts A and C; A then gets the transcript and media id, C only the date.
    if (m_extracted) {
        for (int i = 0; i < int(m_extracted->size()); ++i)
            if (m_ticked.contains(i))
                drafts.push_back({textField((*m_extracted)[size_t(i)], "title"), {.scheduledDate = date}});
    }
    if (drafts.empty())
        drafts.push_back({text, {}});
    // Replaces the options of the first draft as a whole, so the date has to be given again; the
    // fallback draft above gets its date only here.
    drafts.front().options = {
        .type = QStringLiteral("voice"), .transcript = text, .mediaId = m_mediaId, .scheduledDate = date};
    const QString listId = *m_target.listId;
    // One write: when it fails none of them is stored, and the next press writes each of them once.
    continueOn(
        this,
        m_appServices.write([listId, drafts](repo::Repository& r) { return r.createTasks(listId, drafts); }),
        [this](const std::vector<db::Task>&) { emit finished(); },
        [this](std::exception_ptr failure) {
            m_saving = false;
            explainViewOnly(failure);
        });
}

// Needs neither a transcript nor the review stage, since the audio itself is what gets saved.
void VoiceSheetController::saveForLater()
{
    if (!m_target.listId || m_target.isNote || !m_recordingPath || m_saving)
        return;
    m_saving = true;
    scheduledDateFor(*m_target.listId, [this](std::optional<QDateTime> date) { queueForLater(date); });
}

void VoiceSheetController::queueForLater(const std::optional<QDateTime>& date)
{
    // Our own recording is queued in place; m_keptPath then protects it from the destructor.
    if (m_ownsRecording) {
        queueFile(*m_recordingPath, date, false);
        return;
    }
    // A file of the user's own is copied first, off the interface thread: it may be large.
    continueOn(
        this, m_session->privateCopyOf(*m_recordingPath),
        [this, date](const QString& copy) { queueFile(copy, date, true); },
        [this](std::exception_ptr error) {
            m_saving = false;
            setError(api::ApiClient::describe(error));
        });
}

void VoiceSheetController::queueFile(const QString& path, const std::optional<QDateTime>& date, bool copied)
{
    repo::NewTask task;
    task.type = QStringLiteral("voice");
    task.scheduledDate = date;
    const QString listId = *m_target.listId;
    const std::optional<qint64> duration = sentDuration(m_durationMs);
    // Clearing m_keptPath hands a recording of ours back to the destructor's cleanup. A copy is
    // deleted at once, as the user's file is still there for another try.
    const auto stayOpen = [this, path, copied](std::exception_ptr failure) {
        m_saving = false;
        m_keptPath.reset();
        if (copied)
            QFile::remove(path);
        explainViewOnly(failure);
    };
    // Kept from here on, and queued even should the sheet close before the task is written.
    m_keptPath = path;
    media::PendingUploads& queue = m_appServices.pendingUploadsProvider.read();
    // The task is written first because the queue entry needs its id. The continuation runs in the
    // context of the queue, not of this controller, and captures no this. If the write fails, the
    // continuation is skipped and the exception reaches stayOpen; unwrap() makes the result wait
    // for the queueing as well.
    QFuture<void> queued =
        m_appServices
            .write([listId, task](repo::Repository& r) {
                return r.createTask(listId, QString::fromLatin1(media::PendingUploads::placeholderTitle),
                                    task);
            })
            .then(&queue, [&queue, path, duration](
                              const db::Task& created) { return queue.add(path, duration, created.id); })
            .unwrap();
    continueOn(
        this, std::move(queued), [this] { emit finished(); }, stayOpen);
}

// Emits even when the stage stays the same, as when upload() follows stop(). Callers set m_error
// beforehand, so one signal shows both changes.
void VoiceSheetController::setStage(VoiceStage stage)
{
    m_stage = stage;
    emit changed();
}

void VoiceSheetController::setError(std::optional<QString> text)
{
    m_error = std::move(text);
    emit changed();
}

// Any other failure yields no message here and leaves the error line as it was.
void VoiceSheetController::explainViewOnly(const std::exception_ptr& failure)
{
    // The list was shared with the user to view only since the sheet opened.
    if (auto reason = viewOnlyMessage(failure, m_appServices.localizationProvider.read().l10n()))
        setError(std::move(reason));
}

void VoiceSheetController::replaceTranscript(const QString& text)
{
    // Stored before the signals: if an editor passes the new text back to setTranscript(), it
    // matches and the echo ends there.
    m_transcript = text;
    emit transcriptReplaced(text);
    emit changed();
}

} // namespace tavrik::ui
