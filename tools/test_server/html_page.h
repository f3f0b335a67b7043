#pragma once

#include <string>

namespace tavrik::testserver {

// Text from users goes into pages escaped, never as markup.
std::string escapeHtml(const std::string& text);
// A small page with a heading and paragraphs of already escaped markup.
std::string htmlPage(const std::string& title, const std::string& bodyMarkup);

} // namespace tavrik::testserver
