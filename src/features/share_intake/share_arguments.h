#pragma once

#include "features/share_intake/share_payload.h"
#include "l10n/gen/app_localizations.h"

#include <QDir>
#include <QStringList>

#include <optional>
#include <vector>

namespace tavrik::ui {

// A start's arguments as a program running in another folder reads them: every name of an existing file
// becomes its absolute path; options, the text after "--text" and other names stay as they are.
QStringList handOverArguments(const QStringList& arguments, const QDir& workingFolder);

// Why a named file is not taken.
enum class ShareRefusal { missingFile, notRegularFile, unreadableFile, noReadableSize };

struct RefusedShare {
    QString path;
    ShareRefusal reason;

    bool operator==(const RefusedShare&) const = default;
};

// The content a start was given to share, from its arguments without the program's name: "--text" and
// the text, and the files that the desktop's "Open with" names. A file whose type is exactly plain text
// shares its text; names of anything but a readable regular file with a size are skipped. None when
// nothing is shared.
std::optional<SharePayload> sharePayloadFromArguments(const QStringList& arguments);

// The named files that sharePayloadFromArguments skips, in order, and why: a pipe, a device or a file
// of the kernel's that claims no size would be read for ever or share nothing.
std::vector<RefusedShare> refusedShares(const QStringList& arguments);

// "Not shared: " and each file with its reason, in the interface language.
QString notSharedMessage(const std::vector<RefusedShare>& refused, const AppLocalizations& l10n);

} // namespace tavrik::ui
