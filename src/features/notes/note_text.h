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

// What a card shows of a body: its first lines as a reader sees them, Markdown's marks gone and blank
// lines dropped, read from no more than maxChars characters of the body, with an ellipsis where more
// follows.
QString noteCardText(const QString& body, int lines, qsizetype maxChars);

// What reading aloud speaks: the body cut at blank lines, each piece trimmed, empty pieces dropped.
QStringList readAloudChunks(const QString& body);

// What "Add a checklist" adds at the end of the text: two fresh items for an empty note, else one new
// item on a line of its own.
QString checklistAddition(bool textIsEmpty, const QString& firstItem, const QString& secondItem);

} // namespace tavrik::ui
