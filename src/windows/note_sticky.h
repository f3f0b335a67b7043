#pragma once

#include "windows/note_sticky_controller.h"

#include <QWidget>

class QPlainTextEdit;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::windows {

class StickyBar;

// A note as a sticky: its text, always editable, under a bar in the note's colour with a colour button.
class NoteSticky final : public QWidget {
    Q_OBJECT
public:
    NoteSticky(AppServices& appServices, const QString& noteId, StickyBar& bar, QWidget* parent = nullptr);

    NoteStickyController& controller() { return m_controller; }
    QPlainTextEdit* editor() const { return m_editor; }
    QToolButton* colorButton() const { return m_colorButton; }

private:
    void showNote();
    void showText();
    void chooseColor();
    void retranslate();

    AppServices& m_appServices;
    StickyBar& m_bar;
    NoteStickyController m_controller;
    QPlainTextEdit* m_editor;
    QToolButton* m_colorButton = nullptr;
};

} // namespace tavrik::windows
