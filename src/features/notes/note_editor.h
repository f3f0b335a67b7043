#pragma once

#include <QPlainTextEdit>

namespace tavrik::ui {

// The note's text input: plain text only, pasted line ends made "\n", laid out in the direction of its
// text, over a document that holds long lines in pieces (see noteDocument). Escape and losing the focus are
// told to the page, which returns to the reading view.
class NoteEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit NoteEditor(QWidget* parent = nullptr);

    // Shows the document and follows the direction of its text from now on.
    void showDocument(QTextDocument* document);

signals:
    void escapePressed();
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void followDirection();
    // Enter, and Backspace or Delete at a joint of the document's pieces of a long line; false when the
    // key is left to the text input.
    bool editAcrossPieces(QKeyEvent* event);
};

} // namespace tavrik::ui
