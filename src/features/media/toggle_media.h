#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// Plays or pauses a stored media item through the window's player, as every play button does. On a
// system without sound output it says so in a toast over the window that holds `context`.
void toggleMedia(AppServices& appServices, QWidget* context, const QString& mediaId, const QString& url,
                 const std::optional<QString>& title);

} // namespace tavrik::ui
