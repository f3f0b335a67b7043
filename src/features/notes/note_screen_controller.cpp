#include "features/notes/note_screen_controller.h"

#include "features/notes/note_text.h"
#include "platform/continue_on.h"
#include "providers.h"

#include <QTextCursor>

namespace tavrik::ui {

namespace {

constexpr qsizetype maxRememberedBodies = 32;

size_t bodyKey(const QString& body)
{
    return qHash(body);
}

} // namespace

NoteScreenController::NoteScreenController(Providers& providers, QString noteId, QObject* parent)
    : QObject(parent)
    , m_providers(providers)
    , m_noteId(std::move(noteId))
    , m_autosave(providers.timers().create())
{
    m_document.setUndoRedoEnabled(true);
    connect(&m_document, &QTextDocument::contentsChanged, this, [this] {
        if (!m_loading)
            onChanged();
    });
    connect(&providers.noteProvider(m_noteId), &ProviderNotifier::changed, this,
            &NoteScreenController::onRow);
    onRow();
}

NoteScreenController::~NoteScreenController()
{
    m_autosave->stop();
    flush();
}

QTextDocument* NoteScreenController::document()
{
    fillDocument();
    return &m_document;
}

void NoteScreenController::fillDocument()
{
    if (m_documentFilled)
        return;
    m_documentFilled = true;
    const bool saved = m_base == m_text;
    m_loading = true;
    m_document.setPlainText(m_text);
    m_loading = false;
    // The document may read the text back slightly differently; that is not a change of the user's.
    if (saved)
        m_base = editorText();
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
    // The raw text keeps no-break spaces and other characters that toPlainText would rewrite, so that
    // text the user never touched compares equal to what was loaded.
    QString text = m_document.toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void NoteScreenController::setEditorText(const QString& text)
{
    fillDocument();
    QTextCursor cursor(&m_document);
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

void NoteScreenController::onRow()
{
    if (m_deleted)
        return;
    const auto& value = m_providers.noteProvider(m_noteId).value();
    if (!value.data || !*value.data || (*value.data)->deletedAt) {
        m_held.reset();
        emit noteChanged();
        return;
    }
    const db::Note& row = **value.data;
    m_held = row;
    if (!m_loaded) {
        m_loaded = true;
        load(row.body);
        m_preview = hasVisibleText(row.body);
    } else if (m_writesInFlight == 0 && !m_ownBodies.contains(bodyKey(row.body)) && !hasUnsavedText()) {
        const QString stored = normalizedNoteText(row.body);
        if (m_base && stored != *m_base)
            load(stored);
    }
    emit noteChanged();
}

void NoteScreenController::load(const QString& body)
{
    if (m_documentFilled) {
        m_loading = true;
        m_document.setPlainText(normalizedNoteText(body));
        m_loading = false;
    } else {
        m_text = normalizedNoteText(body);
    }
    m_base = editorText();
    setModified(false);
}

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
    m_base = text;
    setModified(false);
    if (m_held->body == text)
        return;
    const QString storedBody = m_held->body;
    const db::Note changed = m_held->copyWith({.body = text});
    m_held = changed;
    if (m_ownBodies.size() >= maxRememberedBodies)
        m_ownBodies.clear();
    m_ownBodies.insert(bodyKey(text));
    ++m_writesInFlight;
    continueOn(
        this,
        m_providers.write([changed](repo::Repository& repository) { return repository.updateNote(changed); }),
        [this] { --m_writesInFlight; },
        [this, text, storedBody](const std::exception_ptr&) {
            --m_writesInFlight;
            // Still unsaved: the next flush writes it again.
            if (m_base == text)
                m_base.reset();
            if (m_held && m_held->body == text)
                m_held = m_held->copyWith({.body = storedBody});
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

void NoteScreenController::showPreview()
{
    flush();
    if (!m_preview && hasVisibleText(editorText()))
        setPreview(true);
}

qsizetype NoteScreenController::editAt(qsizetype position)
{
    fillDocument();
    const qsizetype length = m_document.characterCount() - 1;
    const qsizetype caret = position >= 0 && position <= length ? position : length;
    setPreview(false);
    return caret;
}

void NoteScreenController::toggleCheckbox(int index, qsizetype from)
{
    const std::optional<CheckboxEdit> edit = checkboxEdit(editorText(), index, from);
    if (!edit)
        return;
    if (!m_documentFilled) {
        m_text[edit->position] = edit->replacement;
        m_textModified = true;
        onChanged();
        return;
    }
    QTextCursor cursor(&m_document);
    cursor.setPosition(int(edit->position));
    cursor.setPosition(int(edit->position) + 1, QTextCursor::KeepAnchor);
    cursor.insertText(QString(edit->replacement));
}

qsizetype NoteScreenController::addChecklist()
{
    const AppLocalizations& l10n = m_providers.localizationProvider.read().l10n();
    fillDocument();
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(
        checklistAddition(m_document.isEmpty(), l10n.noteChecklistFirst(), l10n.noteChecklistSecond()));
    return editAt(-1);
}

QStringList NoteScreenController::readAloudTexts() const
{
    const auto& value = m_providers.noteProvider(m_noteId).value();
    if (!value.data || !*value.data)
        return {};
    return readAloudChunks((*value.data)->body);
}

QFuture<void> NoteScreenController::writeNote(const db::Note& note)
{
    if (!m_deleted)
        m_held = note;
    return m_providers.write([note](repo::Repository& repository) { return repository.updateNote(note); });
}

QFuture<void> NoteScreenController::setReminder(const db::Note& note, const std::optional<QDateTime>& at)
{
    const db::Note changed = note.copyWith({.reminderAt = std::optional<std::optional<QDateTime>>(at)});
    Providers* providers = &m_providers;
    return writeNote(changed)
        .then(this,
              [providers, changed](QFuture<void> written) {
                  written.waitForFinished();
                  domain::Reminders& reminders = providers->remindersProvider.read();
                  if (!changed.reminderAt)
                      return reminders.cancel(changed.id);
                  return reminders.schedule(changed.id, changed.title, *changed.reminderAt);
              })
        .unwrap();
}

QFuture<void> NoteScreenController::rename(const db::Note& note, const QString& title)
{
    return writeNote(note.copyWith({.title = title}));
}

QFuture<void> NoteScreenController::togglePin(const db::Note& note)
{
    return writeNote(note.copyWith({.pinned = !note.pinned}));
}

QFuture<void> NoteScreenController::convertKind(const db::Note& note)
{
    if (note.kind == u"meeting")
        return writeNote(note.copyWith({.kind = QStringLiteral("note")}));
    return writeNote(note.copyWith(
        {.kind = QStringLiteral("meeting"),
         .meetingAt = std::optional<std::optional<QDateTime>>(note.meetingAt.value_or(note.createdAt))}));
}

QFuture<void> NoteScreenController::moveToOtherSpace(const db::Note& note)
{
    return writeNote(note.copyWith(
        {.space = note.space == u"work" ? QStringLiteral("personal") : QStringLiteral("work")}));
}

QFuture<void> NoteScreenController::setProject(const db::Note& note, const QString& projectId)
{
    return writeNote(note.copyWith({.projectId = std::optional<std::optional<QString>>(
                                        projectId.isEmpty() ? std::nullopt : std::optional(projectId))}));
}

QFuture<void> NoteScreenController::setColor(const db::Note& note, const QString& color)
{
    return writeNote(note.copyWith({.color = color}));
}

QFuture<void> NoteScreenController::setArchived(const db::Note& note, bool archived)
{
    return writeNote(note.copyWith({.archived = archived}));
}

QFuture<void> NoteScreenController::importBody(const db::Note& note, const QString& body)
{
    m_autosave->stop();
    load(body);
    setPreview(hasVisibleText(body));
    m_ownBodies.insert(bodyKey(*m_base));
    return writeNote(note.copyWith({.body = *m_base}));
}

QFuture<void> NoteScreenController::restoreBody(const db::Note& before)
{
    m_autosave->stop();
    load(before.body);
    m_ownBodies.insert(bodyKey(before.body));
    return writeNote(before);
}

QFuture<void> NoteScreenController::deleteNote(const db::Note& note)
{
    m_autosave->stop();
    m_deleted = true;
    m_held.reset();
    return m_providers.write([note](repo::Repository& repository) { return repository.deleteNote(note); });
}

QFuture<void> NoteScreenController::restoreNote(const db::Note& note)
{
    return m_providers.write([note](repo::Repository& repository) { return repository.restoreNote(note); });
}

} // namespace tavrik::ui
