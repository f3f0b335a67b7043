/*
 * Files shared content as a task or a note, and signals when its state should be read again.
 * asTask and asNote first look for audio, which goes to the voice sheet through a hook; other
 * content goes through fileShared, which runs an acceptance check, the upload of the first image
 * or video and the write, in that order. That work is bound to AppServices and uses copies of the
 * payload, so it can finish without the controller. Callbacks that touch the controller hold it by
 * QPointer and do nothing once it is gone.
 */
#include "features/share_intake/share_intake_controller.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "data/repository/repository.h"
#include "data/repository/repository_support.h"
#include "data/repository/write_access.h"
#include "features/attachments/prepare_video.h"
#include "features/share_intake/share_titles.h"
#include "platform/continue_on.h"
#include "platform/sql/table.h"
#include "platform/uuid.h"

#include <QPointer>

#include <algorithm>
#include <iterator>

namespace tavrik::ui {

ShareIntakeController::ShareIntakeController(AppServices& appServices, SharePayload payload, Hooks hooks,
                                             QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
    , m_payload(std::move(payload))
    , m_hooks(std::move(hooks))
{
    // The lists and the language feed one signal, so an observer needs a single refresh for data
    // and texts.
    for (ProviderNotifier* source : std::initializer_list<ProviderNotifier*>{&appServices.mainListProvider,
                                                                             &appServices.otherListsProvider})
        connect(source, &ProviderNotifier::changed, this, &ShareIntakeController::changed);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &ShareIntakeController::changed);
}

const AppLocalizations& ShareIntakeController::l10n() const
{
    return m_appServices.localizationProvider.read().l10n();
}

std::optional<db::TaskList> ShareIntakeController::mainList() const
{
    // Gives none both while the list loads and when the loaded value holds no list.
    const auto& value = m_appServices.mainListProvider.value();
    return value.hasData() ? *value.data : std::nullopt;
}

std::vector<db::TaskList> ShareIntakeController::otherLists() const
{
    const auto& value = m_appServices.otherListsProvider.value();
    std::vector<db::TaskList> lists;
    if (!value.hasData())
        return lists;
    // A list shared to view only takes no task.
    std::copy_if(value.data->begin(), value.data->end(), std::back_inserter(lists),
                 [](const db::TaskList& list) { return !repo::isViewOnlyRole(list.sharedRole); });
    return lists;
}

void ShareIntakeController::asTask(const QString& listId, bool today)
{
    // Audio wins over the rest: with a picture and a recording, the recording goes to the voice
    // sheet, and the today flag is not used.
    if (const std::optional<SharedFile> audio = firstAudio(m_payload))
        return openAudio({.listId = listId, .isNote = false, .path = audio->path});
    AppServices& appServices = m_appServices;
    const std::optional<SharedFile> visual = firstVisual(m_payload);
    // The list is read again before anything is uploaded: it may have been shared to view only since.
    QFuture<void> accepted = appServices.databaseProvider.read().run([listId](sql::Connection& db) {
        const auto list = sql::selectById<db::TaskListsTable>(db, listId);
        if (list && repo::isViewOnlyRole(list->sharedRole))
            throw repo::ViewOnlyError(repo::entity::taskList, listId);
    });
    // A ViewOnlyError from the check skips both the upload and the write and arrives in fail.
    fileShared(std::move(accepted), [&appServices, payload = m_payload, listId, today,
                                     visual](const std::optional<QString>& mediaId) {
        // One reading of the clock serves the title and the date, so both come from the same
        // moment even around midnight.
        const QDateTime now = appServices.clock().now();
        const QString title =
            sharedTaskTitle(payload, shareTimeText(now), appServices.localizationProvider.read().l10n());
        // The kind of the visual file doubles as the task's type: a shared video gives "video",
        // content with no image or video gives "text".
        const repo::NewTask options{
            .type = visual ? visual->kind : QStringLiteral("text"),
            .transcript = sharedText(payload),
            .mediaId = mediaId,
            .scheduledDate = today ? std::optional(repo::dateOnly(now)) : std::nullopt,
        };
        return appServices
            .write(
                [&](repo::Repository& repository) { return repository.createTask(listId, title, options); })
            .then([](const db::Task&) { return std::optional<QString>(); });
    });
}

void ShareIntakeController::asTaskInNewList(const QString& name)
{
    // The content is filed only once the list exists, as asTask needs its id. If the controller is
    // gone by then, the list stays and nothing is filed in it.
    QPointer<ShareIntakeController> self(this);
    continueOn(
        &m_appServices,
        m_appServices.write([&](repo::Repository& repository) { return repository.createList(name); }),
        [self](const db::TaskList& list) {
            if (self)
                self->asTask(list.id, false);
        },
        [](std::exception_ptr) {});
}

void ShareIntakeController::asNote()
{
    if (const std::optional<SharedFile> audio = firstAudio(m_payload))
        return openAudio({.listId = std::nullopt, .isNote = true, .path = audio->path});
    AppServices& appServices = m_appServices;
    // A note has no list that could refuse it, so the check is a future that is already finished.
    // The write returns the note's location: a note with id 7 makes the screen leave for
    // "/note/7".
    fileShared(QtFuture::makeReadyFuture(), [&appServices,
                                             payload = m_payload](const std::optional<QString>& mediaId) {
        const QString title = sharedNoteTitle(payload, appServices.localizationProvider.read().l10n());
        const repo::NewNote options{.body = sharedText(payload), .mediaId = mediaId};
        return appServices
            .write([&](repo::Repository& repository) { return repository.createNote(title, options); })
            .then([](const db::Note& note) { return std::optional(QStringLiteral("/note/") + note.id); });
    });
}

void ShareIntakeController::fileShared(
    QFuture<void> accepted,
    std::function<QFuture<std::optional<QString>>(const std::optional<QString>& mediaId)> write)
{
    start();
    // The upload and the write go on when the screen has been left; only what the screen shows waits
    // for it.
    QPointer<ShareIntakeController> self(this);
    // The callback returns a future of its own; unwrap flattens the two, so the write waits for
    // the upload's result.
    QFuture<std::optional<QString>> uploaded =
        accepted
            .then(&m_appServices, [&appServices = m_appServices,
                                   payload = m_payload] { return uploadVisual(appServices, payload); })
            .unwrap();
    continueOn(
        &m_appServices, uploaded.then(&m_appServices, std::move(write)).unwrap(),
        [self](const std::optional<QString>& next) {
            if (!self)
                return;
            // A copy is called, as leaving may destroy the controller and with it the stored
            // function while it still runs.
            const auto leave = self->m_hooks.leave;
            leave(next);
        },
        [self](std::exception_ptr error) {
            if (self)
                self->fail(error);
        });
}

void ShareIntakeController::start()
{
    // The error of an earlier attempt is cleared before the signal, so observers never see it next
    // to the busy state.
    m_busy = true;
    m_error.reset();
    emit changed();
}

void ShareIntakeController::fail(std::exception_ptr error)
{
    m_busy = false;
    // An exception_ptr shows its type only when rethrown: a view-only list gets its own text,
    // anything else the general description.
    try {
        std::rethrow_exception(error);
    } catch (const repo::ViewOnlyError&) {
        m_error = l10n().shareIntakeViewOnly();
    } catch (...) {
        m_error = api::ApiClient::describe(error);
    }
    emit changed();
}

void ShareIntakeController::openAudio(const AudioImport& import)
{
    QPointer<ShareIntakeController> self(this);
    m_hooks.openAudioImport(import, [self] {
        if (self) {
            const auto leave = self->m_hooks.leave;
            leave(std::nullopt);
        }
    });
}

// Static and given all it needs, so it can run after the controller is gone. Only a video is
// prepared first; an image is uploaded from its own path. The upload's answer is stored before its
// id is handed on, so the write refers to a media item the repository has already taken in.
QFuture<std::optional<QString>> ShareIntakeController::uploadVisual(AppServices& appServices,
                                                                    const SharePayload& payload)
{
    const std::optional<SharedFile> visual = firstVisual(payload);
    if (!visual)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    QFuture<QString> prepared = visual->kind == u"video" ? prepareVideoForUpload(visual->path)
                                                         : QtFuture::makeReadyFuture(visual->path);
    return prepared
        .then(&appServices,
              [&appServices, kind = visual->kind](const QString& path) {
                  return appServices.apiClientProvider.read().uploadMedia(path, kind, newUuidV4());
              })
        .unwrap()
        .then(&appServices,
              [&appServices](const Json& media) {
                  return appServices.repositoryProvider.read().upsertMedia(media);
              })
        .unwrap()
        .then(&appServices, [](const db::MediaItem& media) { return std::optional<QString>(media.id); });
}

} // namespace tavrik::ui
