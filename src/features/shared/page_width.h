#pragma once

namespace tavrik::ui {

// How wide the body of a full page grows; past it the body stands centred, so that a row's text and
// its buttons stay within one glance on a wide window.
inline constexpr int pageBodyMaxWidth = 720;

} // namespace tavrik::ui
