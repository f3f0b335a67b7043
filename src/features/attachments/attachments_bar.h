#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace tavrik {
class Providers;
}

namespace tavrik::ui {

// The attachment chips of one task or one note, with the Attach menu that adds links, images and files.
class AttachmentsBar final : public QWidget {
public:
    AttachmentsBar(Providers& providers, std::optional<QString> taskId, std::optional<QString> noteId,
                   QWidget* parent = nullptr);
};

} // namespace tavrik::ui
