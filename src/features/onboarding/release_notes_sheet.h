#pragma once

#include <QFuture>
#include <QString>

class QWidget;

namespace tavrik::ui {

class Localization;

// The notes of a new build in a bottom sheet: "What's new in" the version, the notes as plain text and
// "Close". Completes once the sheet has closed, whichever way.
QFuture<void> showReleaseNotesSheet(QWidget* parent, Localization& localization, const QString& version,
                                    const QString& notes);

} // namespace tavrik::ui
