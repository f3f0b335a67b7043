#pragma once

#include "data/db/gen/tables.h"

#include <QColor>
#include <QString>

#include <optional>

namespace tavrik::ui {

class MediaPlayer;

// How the play button of one media item shows, drawn as a widget or painted in a row alike.
struct PlayButtonLook {
    // The item is stored with an address; a recording not yet uploaded has none and cannot be played.
    bool enabled = false;
    // The player's current item: playing, paused or played to its end.
    bool current = false;
    // Current, playing and not at its end: the pause sign.
    bool playing = false;

    // The accent while current, neutral 500 otherwise, and neutral 400 while it cannot be played.
    QColor color() const;
    bool operator==(const PlayButtonLook&) const = default;
};

// The address to play the item from, when it is stored with one.
std::optional<QString> playableUrl(const std::optional<db::MediaItem>& item);

PlayButtonLook playButtonLook(const MediaPlayer& player, const QString& mediaId,
                              const std::optional<db::MediaItem>& item);

} // namespace tavrik::ui
