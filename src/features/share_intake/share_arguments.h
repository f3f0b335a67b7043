#pragma once

#include "features/share_intake/share_payload.h"

#include <QDir>
#include <QStringList>

#include <optional>

namespace tavrik::ui {

// A start's arguments as a program running in another folder reads them: every name of an existing file
// becomes its absolute path; options, the text after "--text" and other names stay as they are.
QStringList handOverArguments(const QStringList& arguments, const QDir& workingFolder);

// The content a start was given to share, from its arguments without the program's name: "--text" and
// the text, and the files that the desktop's "Open with" names. A plain text file shares its text;
// names of anything but a readable regular file are skipped. None when nothing is shared.
std::optional<SharePayload> sharePayloadFromArguments(const QStringList& arguments);

} // namespace tavrik::ui
