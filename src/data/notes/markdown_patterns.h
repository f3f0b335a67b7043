#pragma once

#include <QChar>
#include <QRegularExpression>
#include <QStringView>

// The note editor's patterns keep the meaning they have in the web and mobile clients, so a note
// splits and links alike everywhere: "\s" is ECMAScript's whitespace set, "\w" and "\d" are ASCII,
// and "$" is the end of the string only (PCRE2 would also match before a final newline).
// Each is compiled once per process, on first use.
namespace tavrik::notes::patterns {

// A line opening a fenced code block; group 1 is the fence.
const QRegularExpression& fenceRe();
const QRegularExpression& headingRe();
// A thematic break.
const QRegularExpression& hrRe();
const QRegularExpression& listItemRe();
// Stretches never auto-linked: fenced code, inline code, links and images, angle-bracket autolinks.
const QRegularExpression& protectedRe();
// A bare web address; group 1 is the address.
const QRegularExpression& bareUrlRe();

// ECMAScript's whitespace, the set "\s" stands for in the patterns above.
bool isWhitespace(QChar c);
QStringView trimmedWhitespace(QStringView text);

} // namespace tavrik::notes::patterns
