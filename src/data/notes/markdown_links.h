#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tavrik::notes {

// Turns bare web addresses ("http://", "https://", "www.") into Markdown links before a block is
// rendered. Code, existing links and images and angle-bracket autolinks are left as written, and
// trailing punctuation stays outside the link. Text without "http" or "www." comes back untouched.
QString autoLinkMarkdown(const QString& text);

// The URI a tapped link target stands for: trimmed, "www." addresses given https. Empty or blank
// targets and targets that are no URI reference give none.
// The result is not vetted: it may be relative or carry any scheme (javascript:, file:, a custom
// one), so whoever opens it must allow only http, https and mailto.
std::optional<QUrl> linkUri(const std::optional<QString>& target);

} // namespace tavrik::notes
