#pragma once

#include <QString>

namespace tavrik::ui {

// Unicode white space, and the byte-order mark that may open a file, which counts as white space here.
bool isWhiteSpace(QChar c);
QString trimWhiteSpaceStart(const QString& text);
QString trimWhiteSpace(const QString& text);

} // namespace tavrik::ui
