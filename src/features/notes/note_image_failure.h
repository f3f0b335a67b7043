#pragma once

#include <QString>

#include <exception>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// Why a note's picture is shown as its link instead.
struct NoteImageFailure {
    enum class Reason {
        tooLarge,
        // Nothing arrived for longer than the client waits between bytes.
        stalled,
        // It kept arriving, too slowly to be whole within the download's deadline.
        tooSlow,
        redirectLoop,
        // A redirect to an address that the client does not follow (another scheme, https to http).
        addressRefused,
        // Not a picture that can be shown: an empty answer, one sent in an encoding not asked for, or one
        // whose bytes decode to no image.
        unreadable,
        serverError,
        connectionFailed,
        other,
    };

    Reason reason = Reason::other;
    // The answer's status, of a serverError.
    int status = 0;

    bool operator==(const NoteImageFailure&) const = default;
};

NoteImageFailure noteImageFailure(std::exception_ptr error);
// What the link says after the picture's description, in the interface's language.
QString noteImageFailureText(const AppLocalizations& l10n, const NoteImageFailure& failure);

} // namespace tavrik::ui
