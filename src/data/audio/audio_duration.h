#pragma once

#include <QFuture>
#include <QString>

#include <chrono>
#include <optional>

namespace tavrik::audio {

// The playing time of a local MP4/M4A, WebM/Matroska or Ogg file, read from its container headers for
// when the audio player reports no usable length. Never fails: a missing, short, unknown, truncated or
// malformed file gives none. The file is read and parsed on a pool thread.
QFuture<std::optional<std::chrono::microseconds>> probeAudioDuration(const QString& path);

} // namespace tavrik::audio
