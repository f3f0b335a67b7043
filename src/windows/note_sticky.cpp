/*
 * Ties a plain text editor to a NoteStickyController and shows the note's title and colour on the
 * bar. Typing runs from textChanged into the controller's edit(), which saves after a delay. Text
 * taken from the store comes back through textReplaced to showText(), which sets it with the
 * editor's signals blocked so that it does not pass for typing. noteChanged leads to showNote(),
 * which also adds or removes the colour button as the note appears or goes.
 */
#include "windows/note_sticky.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "features/shared/color_picker.h"
#include "features/shared/icons.h"
#include "windows/sticky_bar.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::windows {

namespace {

// Colour of the bar while there is no note to take one from.
const QString defaultNoteColor = QStringLiteral("#7c5cf0");

} // namespace

NoteSticky::NoteSticky(AppServices& appServices, const QString& noteId, StickyBar& bar, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_bar(bar)
    , m_controller(appServices, noteId)
    , m_editor(new QPlainTextEdit(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_editor);
    m_editor->setObjectName(QStringLiteral("stickyNoteText"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: transparent; border: none; font-size: 13px; }"));
    m_editor->document()->setDocumentMargin(12);
    new ui::AutoDirection(m_editor);

    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { m_controller.edit(m_editor->toPlainText()); });
    connect(&m_controller, &NoteStickyController::textReplaced, this, &NoteSticky::showText);
    connect(&m_controller, &NoteStickyController::noteChanged, this, &NoteSticky::showNote);
    connect(&appServices.localizationProvider.read(), &ui::Localization::changed, this,
            &NoteSticky::retranslate);
    retranslate();
    // The controller was built before these connections and may already have loaded the note, so
    // its first signals went unheard and the text is fetched here.
    showText();
    showNote();
}

void NoteSticky::showText()
{
    // setPlainText() resets the caret and the undo history even for equal text, so it is avoided
    // when nothing differs.
    if (m_editor->toPlainText() == m_controller.text())
        return;
    // Taken over from the store: the caret stays where it was, as far as the new text reaches.
    const int caret = m_editor->textCursor().position();
    {
        const QSignalBlocker quiet(m_editor);
        m_editor->setPlainText(m_controller.text());
    }
    QTextCursor cursor = m_editor->textCursor();
    // A position past the end would be refused: with the caret at 20 and a new text of 12
    // characters, it goes to 12.
    cursor.setPosition(std::min(caret, int(m_controller.text().size())));
    m_editor->setTextCursor(cursor);
    // Line height 1.45 for every block the new text brought.
    QTextBlockFormat spacing;
    spacing.setLineHeight(145, QTextBlockFormat::ProportionalHeight);
    QTextCursor all(m_editor->document());
    all.select(QTextCursor::Document);
    // A change of format also counts as a change of the document's contents and would raise
    // textChanged, though no character differs.
    const QSignalBlocker quiet(m_editor);
    all.mergeBlockFormat(spacing);
}

void NoteSticky::showNote()
{
    const auto& note = m_controller.note();
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_bar.setTitle(note ? note->title : l10n.stickyNote());
    m_bar.setColor(note ? note->color : defaultNoteColor);
    // The button exists only while there is a note. It is made without a parent, as setTrailing()
    // hands it to the bar.
    if (note && !m_colorButton) {
        m_colorButton = new QToolButton;
        m_colorButton->setObjectName(QStringLiteral("stickyColor"));
        m_colorButton->setAutoRaise(true);
        m_colorButton->setIconSize({16, 16});
        m_colorButton->setFixedSize(26, 26);
        m_colorButton->setCursor(Qt::ArrowCursor);
        m_colorButton->setStyleSheet(
            QStringLiteral("QToolButton { border: none; background: transparent; }"));
        m_colorButton->setIcon(ui::makeIcon(ui::Icon::palette, Qt::white, 16));
        m_colorButton->setToolTip(l10n.colourTitle());
        connect(m_colorButton, &QToolButton::clicked, this, &NoteSticky::chooseColor);
        m_bar.setTrailing(m_colorButton);
    } else if (!note && m_colorButton) {
        // The bar deletes the button here, so the pointer must be cleared as well: colorButton()
        // would otherwise return a deleted widget, and a returning note would get no button.
        m_bar.setTrailing(nullptr);
        m_colorButton = nullptr;
    }
}

void NoteSticky::chooseColor()
{
    const auto& note = m_controller.note();
    if (!note)
        return;
    // The picker answers later, when this sticky may already be gone. An empty answer leaves the
    // colour as it is.
    QPointer<NoteSticky> self(this);
    ui::pickColor(window(), m_appServices.localizationProvider.read().l10n(), note->color)
        .then(this, [self](const std::optional<QString>& chosen) {
            if (self && chosen)
                self->m_controller.setColor(*chosen);
        });
}

void NoteSticky::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_editor->setPlaceholderText(l10n.stickyWrite());
    if (m_colorButton)
        m_colorButton->setToolTip(l10n.colourTitle());
    // The bar's title for a missing note is a translated text too, so it has to be set again.
    showNote();
}

} // namespace tavrik::windows
