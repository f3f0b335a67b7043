/*
 * Builds the provider that feeds the attachment bar from the repository's watch on a note's or
 * task's attachments.
 */
#include "features/attachments/attachments_provider.h"

#include "core/app_services.h"
#include "data/repository/repository.h"

namespace tavrik::ui {

std::unique_ptr<StreamProvider<AttachmentList>> attachmentsProvider(AppServices& appServices,
                                                                    const std::optional<QString>& noteId,
                                                                    const std::optional<QString>& taskId)
{
    // The ids are copied because the provider keeps this function beyond the call; the services
    // are held by reference and must outlive it.
    return std::make_unique<StreamProvider<AttachmentList>>([&appServices, noteId, taskId] {
        return appServices.repositoryProvider.read().watchAttachments(noteId, taskId);
    });
}

} // namespace tavrik::ui
