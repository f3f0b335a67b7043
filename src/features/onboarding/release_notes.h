#pragma once

#include "platform/timers.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

#include <optional>

namespace tavrik::ui {

// The notes of a build from the server's application-version resource under the API base, asked
// without credentials: the "notes" text (empty when absent) when the record is of that very build,
// none in every other case, a failure included.
QFuture<std::optional<QString>> fetchReleaseNotes(const QUrl& apiBase, int build, QObject* context,
                                                  TimerFactory* timers = nullptr);

} // namespace tavrik::ui
