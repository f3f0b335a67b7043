#include "features/attachments/attachments_provider.h"

#include "providers.h"

namespace tavrik::ui {

std::unique_ptr<StreamProvider<AttachmentList>> attachmentsProvider(Providers& providers,
                                                                    const std::optional<QString>& noteId,
                                                                    const std::optional<QString>& taskId)
{
    return std::make_unique<StreamProvider<AttachmentList>>([&providers, noteId, taskId] {
        return providers.repositoryProvider.read().watchAttachments(noteId, taskId);
    });
}

} // namespace tavrik::ui
