/*
 * Turns user actions on the attachment bar into uploads and repository writes, and hands the live
 * list back to it. A pick becomes one shared UploadRun, and uploadNext works through its paths,
 * sending one file at a time through uploadOne and calling itself again after each success. The
 * run's continuations hang on AppServices rather than on the controller, so they can go on after
 * the controller is destroyed. Links and deletions skip that path: they are single writes whose
 * failures are only logged.
 */
#include "features/attachments/attachments_controller.h"

#include "core/app_services.h"
#include "data/api/api_client.h"
#include "data/repository/repository.h"
#include "features/attachments/attachment_rules.h"
#include "platform/continue_on.h"
#include "platform/uuid.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>

namespace tavrik::ui {

namespace {

// Gives attachments() something with static lifetime to return by reference while there is no
// data.
const AttachmentList noAttachments;

// Local writes whose outcome the bar does not wait for; a failure shows nothing.
template <class T>
void logFailure(QObject* context, QFuture<T> future)
{
    // The success handler takes any arguments, so the same helper fits futures of every result
    // type.
    continueOn(
        context, future, [](const auto&...) {},
        [](std::exception_ptr error) {
            qDebug().noquote() << "attachments: write failed:" << api::ApiClient::describe(error);
        });
}

// One pick's uploads. They go on after the bar closes: only the messages and the busy state need it.
struct UploadRun {
    // A plain reference, so the services must outlive every run, while the controller below need
    // not.
    AppServices& appServices;
    QStringList paths;
    qsizetype index = 0;
    bool images = false;
    std::optional<QString> taskId;
    std::optional<QString> noteId;
    // Turns null when the controller is destroyed, which makes tell() and finish() do nothing from
    // then on.
    QPointer<AttachmentsController> owner;

    void tell(const QString& text) const
    {
        if (owner)
            owner->showMessage(text);
    }
    void finish() const
    {
        if (owner)
            owner->setBusy(false);
    }
};

// Chains three steps: upload the file, store the returned media item, then create the attachment
// that points to it. The last two return futures themselves, so unwrap() flattens them. A failure
// in one step passes over the later ones and comes out of the returned future.
QFuture<db::Attachment> uploadOne(const UploadRun& run, const QFileInfo& file)
{
    AppServices& appServices = run.appServices;
    const QString kind = run.images ? QStringLiteral("image") : QStringLiteral("file");
    return appServices.apiClientProvider.read()
        .uploadMedia(file.filePath(), kind, newUuidV4())
        .then(&appServices,
              [&appServices](const Json& media) {
                  return appServices.repositoryProvider.read().upsertMedia(media);
              })
        .unwrap()
        .then(&appServices,
              [&appServices, kind, noteId = run.noteId, taskId = run.taskId, name = file.fileName(),
               size = file.size()](const db::MediaItem& media) {
                  return appServices.write([&](repo::Repository& repository) {
                      return repository.createAttachment(kind, noteId, taskId, name,
                                                         media.url.value_or(QString()),
                                                         {.mediaId = media.id, .size = size});
                  });
              })
        .unwrap();
}

// Skips paths that cannot be sent, starts at most one upload and returns; its continuation calls
// this again. For a folder followed by two good files, index 0 gives a message, 1 is uploaded,
// then 2, and at 3 the run finishes.
void uploadNext(std::shared_ptr<UploadRun> run)
{
    for (; run->index < run->paths.size(); ++run->index) {
        const QFileInfo file(run->paths.at(run->index));
        // An empty path is passed over without a message.
        if (run->paths.at(run->index).isEmpty())
            continue;
        const AppLocalizations& l10n = run->appServices.localizationProvider.read().l10n();
        // Only the file's status is looked at: opening a pipe would block until someone writes to it, and a
        // device such as /dev/zero never ends.
        if (!file.isFile()) {
            run->tell(l10n.attachNotRegularFile(file.fileName()));
            continue;
        }
        // Leaves the loop with index still on the file to send.
        if (!exceedsAttachmentLimit(file.size(), run->images))
            break;
        run->tell(l10n.attachFileTooLarge(file.fileName()));
    }
    // Reached when the last file is done, and also when all the remaining paths were skipped.
    if (run->index >= run->paths.size())
        return run->finish();
    continueOn(
        &run->appServices, uploadOne(*run, QFileInfo(run->paths.at(run->index))),
        [run](const db::Attachment&) {
            // Moves on only after the attachment is stored, which keeps the uploads in order and
            // never two at once within a run.
            ++run->index;
            uploadNext(run);
        },
        [run](std::exception_ptr error) {
            // The index stays put and uploadNext is not called, so the files after the failed one
            // are not tried.
            run->tell(api::ApiClient::describe(error));
            run->finish();
        });
}

} // namespace

// The list is built from the members, not the parameters, which have been moved from by then. This
// relies on m_taskId and m_noteId being declared before m_list. The provider takes the note id
// first, the reverse of this constructor.
AttachmentsController::AttachmentsController(AppServices& appServices, std::optional<QString> taskId,
                                             std::optional<QString> noteId, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
    , m_taskId(std::move(taskId))
    , m_noteId(std::move(noteId))
    , m_list(attachmentsProvider(appServices, m_noteId, m_taskId))
{
    connect(m_list.get(), &ProviderNotifier::changed, this, &AttachmentsController::attachmentsChanged);
    m_list->value();
}

AttachmentsController::~AttachmentsController() = default;

const AttachmentList& AttachmentsController::attachments() const
{
    // Still loading or failed counts as empty.
    const auto& value = m_list->value();
    // The reference points into the provider's current value, so a caller that needs the list
    // beyond the next change should copy it.
    return value.hasData() ? *value.data : noAttachments;
}

void AttachmentsController::attachFiles(const QStringList& paths, bool images)
{
    if (paths.isEmpty())
        return;
    // Must come before uploadNext: if every path is skipped, the run finishes within that call and
    // clears the busy state at once.
    setBusy(true);
    auto run =
        std::make_shared<UploadRun>(UploadRun{m_appServices, paths, 0, images, m_taskId, m_noteId, this});
    uploadNext(run);
}

void AttachmentsController::addLink(const QString& text)
{
    const std::optional<LinkAttachment> link = linkFromText(text);
    if (!link)
        return;
    logFailure(&m_appServices, m_appServices.write([&](repo::Repository& repository) {
        return repository.createAttachment(QStringLiteral("link"), m_noteId, m_taskId, link->title,
                                           link->url);
    }));
}

void AttachmentsController::remove(const db::Attachment& attachment)
{
    // The attachment is captured by copy, since the caller's reference may point into the live
    // list, which can change.
    logFailure(&m_appServices, m_appServices.write([attachment](repo::Repository& repository) {
        return repository.deleteAttachment(attachment);
    }));
}

void AttachmentsController::setBusy(bool busy)
{
    // busyChanged goes out only for a real change, so repeated calls are harmless.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

} // namespace tavrik::ui
