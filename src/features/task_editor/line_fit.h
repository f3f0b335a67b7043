#pragma once

class QPlainTextEdit;

namespace tavrik::ui {

// Keeps a plain text field between its least and most lines tall, counting the lines its text wraps to
// at the field's width: it grows and shrinks with what is typed or set, with its width and with its font.
void fitToLines(QPlainTextEdit* field, int least, int most);

} // namespace tavrik::ui
