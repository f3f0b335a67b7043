/*
 * Keeps one note's text in step with its stored row while the user reads or edits it. After the
 * first load, rows from the provider replace the text only when nothing here is unsaved and no
 * flush is still in flight. Edits go the other way, from the text through an autosave timer to a
 * flush that writes them. The text is a plain string until something needs the document, and from
 * then on it lives only there. A base text records what was last loaded or handed over for saving;
 * having no base counts as unsaved. Title, project, reminder and similar changes go straight to
 * the repository, apart from the text.
 */
#include "features/notes/note_screen_controller.h"

#include "core/app_services.h"
#include "data/domain/reminders.h"
#include "data/repository/repository.h"
#include "features/notes/note_document.h"
#include "features/notes/note_text.h"
#include "features/notes/note_unsaved_texts.h"
#include "platform/continue_on.h"

#include <QTextCursor>

#include <utility>

namespace tavrik::ui {

namespace {

constexpr qsizetype maxRememberedBodies = 32;

// Bodies are remembered by hash, so recognizing this page's own writes costs one number per save
// and not a copy of the whole text.
size_t bodyKey(const QString& body)
{
    return qHash(body);
}

} // namespace

NoteScreenController::NoteScreenController(AppServices& appServices, QString noteId, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
    , m_noteId(std::move(noteId))
    , m_autosave(appServices.timers().create())
{
    m_document.setUndoRedoEnabled(true);
    // Programmatic fills set m_loading around the document change; without that, loading a note
    // would start the autosave as if the user had typed.
    connect(&m_document, &QTextDocument::contentsChanged, this, [this] {
        if (!m_loading)
            onChanged();
    });
    connect(&appServices.noteProvider(m_noteId), &ProviderNotifier::changed, this,
            &NoteScreenController::onRow);
    connect(&appServices, &AppServices::pendingEditsDue, this, &NoteScreenController::flush);
    // The note shows once text kept from an earlier page is read, so that typing never races it.
    continueOn(
        this, UnsavedNoteTexts::of(appServices).take(m_noteId),
        [this](const std::optional<QString>& kept) {
            m_kept = kept;
            m_keptRead = true;
            onRow();
        },
        [this](const std::exception_ptr&) {
            // A failed read also opens the gate in onRow; otherwise the note would never show.
            m_keptRead = true;
            onRow();
        });
}

NoteScreenController::~NoteScreenController()
{
    // The closing flush below does the timer's work, so the timer must not fire as well.
    m_autosave->stop();
    // The store may answer before this returns, so the closing save is handed over as already orphaned.
    m_closing = true;
    flush();
}

QTextDocument* NoteScreenController::document()
{
    fillDocument();
    return &m_document;
}

// Moves the text from m_text into the document, once, on first need. Afterwards m_text is empty
// and editorText, isModified and setModified all work on the document.
void NoteScreenController::fillDocument()
{
    if (m_documentFilled)
        return;
    m_documentFilled = true;
    // Compared before m_text is cleared. With unsaved text the base stays as it is, so the
    // difference from the stored body is not lost.
    const bool saved = m_base == m_text;
    m_loading = true;
    noteDocument::setText(m_document, m_text);
    m_loading = false;
    // The document may read the text back slightly differently; that is not a change of the user's.
    if (saved)
        m_base = editorText();
    // Carries over the flag kept beside the plain string, for example after a box was ticked in
    // the preview, so that flush still sees the change.
    m_document.setModified(m_textModified);
    m_text.clear();
}

bool NoteScreenController::isModified() const
{
    return m_documentFilled ? m_document.isModified() : m_textModified;
}

void NoteScreenController::setModified(bool modified)
{
    if (m_documentFilled)
        m_document.setModified(modified);
    else
        m_textModified = modified;
}

QString NoteScreenController::editorText() const
{
    if (!m_documentFilled)
        return m_text;
    // Text the user never touched compares equal to what was loaded.
    return noteDocument::text(m_document);
}

// Replaces the text through a cursor, with m_loading off, so it counts as an edit: it can be
// undone, marks the document modified and starts the autosave, unlike load.
void NoteScreenController::setEditorText(const QString& text)
{
    fillDocument();
    QTextCursor cursor(&m_document);
    cursor.select(QTextCursor::Document);
    noteDocument::insertText(cursor, text);
}

// Takes in the provider's current value. Rows are ignored until the kept text has been read, since
// the first load must be able to put that text over the stored body, and again once this page has
// deleted the note.
void NoteScreenController::onRow()
{
    if (m_deleted || !m_keptRead)
        return;
    const auto& value = m_appServices.noteProvider(m_noteId).value();
    // Data has two levels: an empty outer value means no answer yet, an empty inner one means
    // there is no such row. A row with deletedAt set is treated like a missing one.
    if (!value.data || !*value.data || (*value.data)->deletedAt) {
        if (value.data && m_held) {
            // The title is stored apart because m_held is dropped just below, while a save refused
            // later still needs it to create the new note.
            m_goneTitle = m_held->title;
            keepAsNewNote();
        }
        m_held.reset();
        m_gone = value.data.has_value();
        emit noteChanged();
        return;
    }
    m_gone = false;
    const db::Note& row = **value.data;
    m_held = row;
    if (!m_loaded) {
        m_loaded = true;
        load(row.body);
        m_preview = hasVisibleText(row.body);
        // Comes after load, which sets the base the kept text is compared with and would otherwise
        // overwrite it.
        takeKeptText();
    } else if (m_writesInFlight == 0 && !m_ownBodies.contains(bodyKey(row.body)) && !hasUnsavedText()) {
        // The row is normalized before comparing, so a change of title or colour, or a body
        // differing only in what normalizing removes, leaves the document and its caret alone.
        const QString stored = normalizedNoteText(row.body);
        if (m_base && stored != *m_base)
            load(stored);
    }
    emit noteChanged();
}

// Rescues unsaved text when the note itself is gone by creating a new note from it under the old
// title. Does nothing when all text was already saved. The base is set before the write, so a
// repeated call does not create a second note.
void NoteScreenController::keepAsNewNote()
{
    if (!hasUnsavedText())
        return;
    m_autosave->stop();
    const QString text = normalizedNoteText(editorText());
    // Nothing more of this page is written: the text now belongs to the new note.
    m_base = text;
    setModified(false);
    repo::NewNote options;
    options.body = text;
    continueOn(
        this, m_appServices.write([title = m_goneTitle, options](repo::Repository& repository) {
            return repository.createNote(title, options);
        }),
        [this](const db::Note& kept) { emit keptAsNewNote(kept.id); },
        [this](const std::exception_ptr&) {
            // Still in the editor's document; the page says that it could not be saved.
            m_base.reset();
            setModified(true);
            emit saveFailed();
        });
}

// Puts back text kept from an earlier page, at most once, because the exchange empties m_kept.
// Text equal to the loaded base is dropped, as there is nothing left to save.
void NoteScreenController::takeKeptText()
{
    const std::optional<QString> kept = std::exchange(m_kept, std::nullopt);
    if (!kept || *kept == m_base)
        return;
    // Text whose save failed after an earlier page closed: unsaved again, and written by the autosave.
    if (m_documentFilled) {
        m_loading = true;
        noteDocument::setText(m_document, *kept);
        m_loading = false;
    } else {
        m_text = *kept;
    }
    setModified(true);
    m_preview = hasVisibleText(*kept);
    // Called by hand: m_loading silences the document's signal, and the plain string has none.
    onChanged();
}

// Makes a stored body the current text and the new base, replacing whatever was there. Callers
// therefore check for unsaved text first or replace it on purpose.
void NoteScreenController::load(const QString& body)
{
    if (m_documentFilled) {
        m_loading = true;
        noteDocument::setText(m_document, normalizedNoteText(body));
        m_loading = false;
    } else {
        m_text = normalizedNoteText(body);
    }
    // Read back from where the text now lives, so that small differences made by the document do
    // not look like edits.
    m_base = editorText();
    setModified(false);
}

// The modified flag is tested first, which spares reading and normalizing the whole text when
// nothing was touched. A character typed and removed again sets the flag but still compares equal,
// so it is not unsaved.
bool NoteScreenController::hasUnsavedText() const
{
    if (!m_base)
        return true;
    return isModified() && normalizedNoteText(editorText()) != *m_base;
}

void NoteScreenController::onChanged()
{
    m_autosave->start(noteAutosaveDelay, [this] { flush(); });
}

// Writes the text if it differs from the base. Does nothing before the first row arrives, after
// the note is gone or after deleteNote, since m_held is empty then.
void NoteScreenController::flush()
{
    if (m_deleted || !m_held)
        return;
    if (m_base && !isModified())
        return;
    const QString text = normalizedNoteText(editorText());
    if (m_base && text == *m_base) {
        setModified(false);
        return;
    }
    // Set before the answer comes, so a flush during the write does not send the same text twice.
    // The failure callback takes it back.
    m_base = text;
    setModified(false);
    // Reached when text returns to what is stored. If the stored body is "a" and saving "ab"
    // failed, the base is empty; once the user removes the "b", the base becomes "a" again and no
    // write is needed.
    if (m_held->body == text)
        return;
    const QString storedBody = m_held->body;
    m_held = m_held->copyWith({.body = text});
    // With 32 hashes remembered, the next save empties the set and starts again at one, which
    // bounds its size on a page that stays open long.
    if (m_ownBodies.size() >= maxRememberedBodies)
        m_ownBodies.clear();
    // Marks the row this write will produce as our own. Were it loaded like a foreign change, an
    // "ab" arriving late could replace an "abc" already saved after it.
    m_ownBodies.insert(bodyKey(text));
    ++m_writesInFlight;
    UnsavedNoteTexts::of(m_appServices)
        .save(
            m_noteId, text, m_closing ? nullptr : this, [this] { --m_writesInFlight; },
            [this, text, storedBody] {
                // Only the newest save may undo the base. If "ab" fails after "abc" was flushed,
                // the base is "abc" and stays, because that later write contains the whole text.
                --m_writesInFlight;
                // Still unsaved: the next flush writes it again.
                if (m_base == text)
                    m_base.reset();
                if (m_held && m_held->body == text)
                    m_held = m_held->copyWith({.body = storedBody});
                // Refused because the note was deleted elsewhere meanwhile.
                if (m_gone) {
                    keepAsNewNote();
                    return;
                }
                emit saveFailed();
            });
}

void NoteScreenController::setPreview(bool preview)
{
    if (m_preview == preview)
        return;
    m_preview = preview;
    emit previewChanged(preview);
}

// Saves on leaving the input. A note without visible text stays in the editor, since a preview
// would have nothing to show or tap.
void NoteScreenController::showPreview()
{
    flush();
    if (!m_preview && hasVisibleText(editorText()))
        setPreview(true);
}

// Switches to editing and returns the caret's place in the document. The given position counts in
// the note's text, which can differ from the document's positions, so it is mapped and then capped
// at the end; a negative one means the end.
qsizetype NoteScreenController::editAt(qsizetype position)
{
    fillDocument();
    // The count includes the final paragraph mark: "abc" gives 4, so the last caret position is 3,
    // and an empty document gives 0.
    const qsizetype length = m_document.characterCount() - 1;
    const qsizetype caret =
        position >= 0 ? std::min<qsizetype>(noteDocument::documentPosition(m_document, position), length)
                      : length;
    setPreview(false);
    return caret;
}

void NoteScreenController::toggleCheckbox(int index, qsizetype from)
{
    const std::optional<CheckboxEdit> edit = checkboxEdit(editorText(), index, from);
    if (!edit)
        return;
    if (!m_documentFilled) {
        // Ticking in the preview changes one character of the string without building the
        // document. No signal fires here, so the flag and the autosave are set by hand.
        m_text[edit->position] = edit->replacement;
        m_textModified = true;
        onChanged();
        return;
    }
    // A tick box opens its line, far before the first cut of a long one.
    const int at = noteDocument::documentPosition(m_document, edit->position);
    QTextCursor cursor(&m_document);
    cursor.setPosition(at);
    // Selecting exactly one character makes the insert replace it as an undoable edit, and the
    // document's own signal then starts the autosave.
    cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
    cursor.insertText(QString(edit->replacement));
}

qsizetype NoteScreenController::addChecklist()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    fillDocument();
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    noteDocument::insertText(cursor, checklistAddition(m_document.isEmpty(), l10n.noteChecklistFirst(),
                                                       l10n.noteChecklistSecond()));
    // The negative position puts the caret behind the text just added and leaves the preview.
    return editAt(-1);
}

// Reads the stored row and not the editor, so text typed since the last save is not among the
// chunks.
QStringList NoteScreenController::readAloudTexts() const
{
    const auto& value = m_appServices.noteProvider(m_noteId).value();
    if (!value.data || !*value.data)
        return {};
    return readAloudChunks((*value.data)->body);
}

// Shared path for single-field changes. The id is copied into the task, which therefore does not
// depend on this page staying open; a failed write reaches the caller through the returned future.
QFuture<void> NoteScreenController::change(const db::Note::Changes& changes)
{
    return m_appServices
        .write([id = m_noteId, changes](repo::Repository& repository) {
            return repository.changeNote(id, changes);
        })
        .then([](const db::Note&) {});
}

QFuture<void> NoteScreenController::setReminder(const std::optional<QDateTime>& at)
{
    AppServices* appServices = &m_appServices;
    // Scheduled even when the page closes meanwhile: the reminder is stored by then.
    return appServices
        ->write([id = m_noteId, at](repo::Repository& repository) {
            // The outer optional says that the field is to change, the inner one holds the value.
            // An empty inner value clears the reminder, whereas an empty outer one would not
            // mention it.
            return repository.changeNote(id, {.reminderAt = std::optional<std::optional<QDateTime>>(at)});
        })
        .then(appServices,
              [appServices](const db::Note& written) {
                  domain::Reminders& reminders = appServices->remindersProvider.read();
                  // Goes by the row as written, not by the argument, so the reminder matches the
                  // stored time and title.
                  if (!written.reminderAt)
                      return reminders.cancel(written.id);
                  return reminders.schedule(written.id, written.title, *written.reminderAt);
              })
        .unwrap();
}

QFuture<void> NoteScreenController::rename(const QString& title)
{
    return change({.title = title});
}

QFuture<void> NoteScreenController::setPinned(bool pinned)
{
    return change({.pinned = pinned});
}

// A meeting needs a time: an existing meetingAt is kept, otherwise createdAt is used, so a note
// created at 9:00 becomes a meeting at 9:00. The choice is made from the stored row inside the
// write, not from the copy held here.
QFuture<void> NoteScreenController::convertTo(const QString& kind)
{
    return m_appServices
        .write([id = m_noteId, kind](repo::Repository& repository) {
            return repository.changeNoteWith(id, [kind](const db::Note& stored) -> db::Note::Changes {
                if (kind != u"meeting")
                    return {.kind = kind};
                return {.kind = kind,
                        .meetingAt = std::optional<std::optional<QDateTime>>(
                            stored.meetingAt.value_or(stored.createdAt))};
            });
        })
        .then([](const db::Note&) {});
}

QFuture<void> NoteScreenController::setSpace(const QString& space)
{
    return change({.space = space});
}

// An empty id takes the note out of its project: the change is present, but its inner value is
// empty.
QFuture<void> NoteScreenController::setProject(const QString& projectId)
{
    return change({.projectId = std::optional<std::optional<QString>>(
                       projectId.isEmpty() ? std::nullopt : std::optional(projectId))});
}

QFuture<void> NoteScreenController::setColor(const QString& color)
{
    return change({.color = color});
}

QFuture<void> NoteScreenController::setArchived(bool archived)
{
    return change({.archived = archived});
}

// Replaces the whole text and writes it at once. The future yields the previous text, including
// typing not yet saved, which can be passed to restoreBody to undo the import.
QFuture<QString> NoteScreenController::importBody(const QString& body)
{
    m_autosave->stop();
    // Must be read before load overwrites it.
    const QString previous = normalizedNoteText(editorText());
    load(body);
    setPreview(hasVisibleText(body));
    m_ownBodies.insert(bodyKey(*m_base));
    return change({.body = *m_base}).then([previous] { return previous; });
}

QFuture<void> NoteScreenController::restoreBody(const QString& body)
{
    m_autosave->stop();
    load(body);
    // As with an import, the row coming back is marked as our own so it is not loaded over newer
    // typing.
    m_ownBodies.insert(bodyKey(*m_base));
    return change({.body = *m_base});
}

// Stops every later write of the text: m_deleted makes flush and onRow return early, so neither
// the destructor nor the row's disappearance saves the text again or turns it into a new note.
QFuture<void> NoteScreenController::deleteNote()
{
    m_autosave->stop();
    m_deleted = true;
    // Without a loaded row the note is passed with only its id.
    const db::Note note = m_held.value_or(db::Note{.id = m_noteId});
    m_held.reset();
    return m_appServices.write([note](repo::Repository& repository) { return repository.deleteNote(note); });
}

QFuture<void> NoteScreenController::unarchive(AppServices& appServices, const QString& noteId)
{
    return appServices
        .write([noteId](repo::Repository& repository) {
            return repository.changeNote(noteId, {.archived = false});
        })
        .then([](const db::Note&) {});
}

// Needs no open page and touches no controller state, unlike the member of the same name, which
// also replaces the text on screen.
QFuture<void> NoteScreenController::restoreBody(AppServices& appServices, const QString& noteId,
                                                const QString& body)
{
    return appServices
        .write([noteId, body](repo::Repository& repository) {
            return repository.changeNote(noteId, {.body = body});
        })
        .then([](const db::Note&) {});
}

QFuture<void> NoteScreenController::restoreNote(AppServices& appServices, const db::Note& note)
{
    return appServices.write([note](repo::Repository& repository) { return repository.restoreNote(note); });
}

} // namespace tavrik::ui
