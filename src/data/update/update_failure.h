#pragma once

#include <QString>

#include <optional>

namespace tavrik::update {

// Set by the update helper on the program it starts again after an update that could not be
// installed: the reason, in the helper's words.
inline constexpr const char* updateFailureVariable = "TAVRIK_UPDATE_FAILED";

// The reason an update failed just before this start, taken out of the environment so that programs
// started from here do not see it again.
std::optional<QString> takeUpdateFailure();

} // namespace tavrik::update
