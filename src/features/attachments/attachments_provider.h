#pragma once

#include "core/providers/provider.h"
#include "data/db/gen/tables.h"

#include <memory>
#include <optional>
#include <vector>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

using AttachmentList = std::vector<db::Attachment>;

// The live attachment list of a task (when a task id is given) or else of a note, in the order they
// were added; owned by the view that watches it.
std::unique_ptr<StreamProvider<AttachmentList>> attachmentsProvider(AppServices& appServices,
                                                                    const std::optional<QString>& noteId,
                                                                    const std::optional<QString>& taskId);

} // namespace tavrik::ui
