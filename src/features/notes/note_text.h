#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavrik::ui {

// A note's text with Windows and old Mac line ends turned into "\n", the only line end a note keeps.
QString normalizedNoteText(QString text);

// True when the text has a character other than white space.
bool hasVisibleText(QStringView text);

// One tick box to flip: the position of the character between its brackets and what replaces it.
struct CheckboxEdit {
    qsizetype position = 0;
    QChar replacement;
};

// The index-th checklist line ("- [ ]", "* [x]", "+ [X]", indented or not) counted from the line that
// starts at position from; lines before it never count. None when there is no such line.
std::optional<CheckboxEdit> checkboxEdit(const QString& text, int index, qsizetype from);

// The opening of a body as a card shows it: its first lines, no more than maxChars characters in all,
// with an ellipsis where it was cut. However long the body, only this much is ever laid out.
QString noteExcerpt(const QString& body, int lines, qsizetype maxChars);

// What reading aloud speaks: the body cut at blank lines, each piece trimmed, empty pieces dropped.
QStringList readAloudChunks(const QString& body);

// What "Add a checklist" adds at the end of the text: two fresh items for an empty note, else one new
// item on a line of its own.
QString checklistAddition(bool textIsEmpty, const QString& firstItem, const QString& secondItem);

} // namespace tavrik::ui
