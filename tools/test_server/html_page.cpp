/*
 * Builds small complete HTML pages. `htmlPage` escapes the title itself but inserts the body
 * markup as given, so callers must pass user text in it through `escapeHtml` first.
 */
#include "test_server/html_page.h"

namespace tavrik::testserver {

std::string escapeHtml(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    // One pass over the source text, so the ampersands of entities added here are not escaped
    // again.
    for (char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        case '\'':
            result += "&#39;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

std::string htmlPage(const std::string& title, const std::string& bodyMarkup)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
           "</title></head><body style=\"font-family:sans-serif;max-width:640px;margin:40px auto\"><h2>" +
           escapeHtml(title) + "</h2>" + bodyMarkup + "</body></html>";
}

} // namespace tavrik::testserver
