#pragma once

#include "data/db/gen/tables.h"
#include "platform/timers.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QTextDocument>

#include <chrono>
#include <memory>
#include <optional>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

inline constexpr std::chrono::milliseconds noteAutosaveDelay{600};

// The logic of one note's page, without widgets: the note as the store last gave it, the editor's text
// (a document the page's text input shows) and every change the page makes through the single write
// path. The editor writes back only text the user changed: it keeps the text it last loaded or saved as
// its base and saves only when the editor's text differs from it. A newer stored body is taken into the
// editor while the user has nothing unsaved in it.
class NoteScreenController final : public QObject {
    Q_OBJECT
public:
    NoteScreenController(AppServices& appServices, QString noteId, QObject* parent = nullptr);
    // A change not yet written is written now; should that fail, UnsavedNoteTexts keeps it.
    ~NoteScreenController() override;

    const QString& noteId() const { return m_noteId; }
    // The note as the page last showed it; none while loading, when it is gone, and once deleted here.
    const std::optional<db::Note>& note() const { return m_held; }
    bool isLoaded() const { return m_loaded; }
    // True when the store answered that there is no such note, or that it was deleted elsewhere.
    bool isGone() const { return m_gone; }
    // True while the blocks are shown, false while the text input is.
    bool isPreview() const { return m_preview; }

    // The editor's document, filled with the text on first use: a long note that is only read never
    // pays for one.
    QTextDocument* document();
    QString editorText() const;
    void setEditorText(const QString& text);

    // Restarts the autosave; called on every change of the editor's text.
    void onChanged();
    // Writes the editor's text when the user changed it; the write runs on.
    void flush();
    // Saves, then shows the blocks unless the text is blank.
    void showPreview();
    // Shows the text input; gives the caret position to put there (the end for -1 or past the end).
    qsizetype editAt(qsizetype position);
    // Flips the index-th tick box counted from the line at from; written by the next autosave.
    void toggleCheckbox(int index, qsizetype from = 0);
    // Appends a checklist to the editor's text and opens the text input at its end.
    qsizetype addChecklist();
    // What reading aloud speaks: the stored body's paragraphs, not unsaved text.
    QStringList readAloudTexts() const;

    // Every action writes only the fields it changes, on the note as stored when the write runs, so that
    // what the autosave or another window wrote meanwhile stays.
    QFuture<void> setReminder(const std::optional<QDateTime>& at);
    QFuture<void> rename(const QString& title);
    QFuture<void> setPinned(bool pinned);
    // To a meeting, it takes place when the note says, else when the note was made; back to a note, that
    // time stays on the row.
    QFuture<void> convertTo(const QString& kind);
    QFuture<void> setSpace(const QString& space);
    // The empty text clears the project.
    QFuture<void> setProject(const QString& projectId);
    QFuture<void> setColor(const QString& color);
    QFuture<void> setArchived(bool archived);
    // Puts an imported body into the editor and writes it; the title stays. Gives the editor's text it
    // replaced, unsaved typing included, for undo.
    QFuture<QString> importBody(const QString& body);
    // Undoes an import: the earlier text back into the editor and written.
    QFuture<void> restoreBody(const QString& body);
    // Forgets the note first, so that no later autosave writes it again, then deletes it.
    QFuture<void> deleteNote();

    // The undos of a page that may have closed meanwhile, so without one.
    static QFuture<void> unarchive(AppServices& appServices, const QString& noteId);
    static QFuture<void> restoreBody(AppServices& appServices, const QString& noteId, const QString& body);
    static QFuture<void> restoreNote(AppServices& appServices, const db::Note& note);

signals:
    // The stored note changed, appeared or went.
    void noteChanged();
    void previewChanged(bool preview);
    // A save of the editor's text failed while the page was open; the text stays in the editor and the
    // next flush tries again. Once the page has closed, UnsavedNoteTexts keeps it.
    void saveFailed();
    // The note was deleted elsewhere while the page held text not yet saved: that text was written as a
    // new note, under the same title.
    void keptAsNewNote(const QString& noteId);

private:
    void onRow();
    void load(const QString& body);
    void fillDocument();
    bool isModified() const;
    void setModified(bool modified);
    bool hasUnsavedText() const;
    QFuture<void> change(const db::Note::Changes& changes);
    void keepAsNewNote();
    void takeKeptText();
    void setPreview(bool preview);

    AppServices& m_appServices;
    QString m_noteId;
    QTextDocument m_document;
    // The editor's text until the document is filled, and whether it changed since the last save.
    QString m_text;
    bool m_textModified = false;
    bool m_documentFilled = false;
    std::unique_ptr<Timer> m_autosave;
    std::optional<db::Note> m_held;
    // The title of the note when it was deleted elsewhere, for the note that keeps the unsaved text.
    QString m_goneTitle;
    // The editor's text as last loaded or saved; none after a failed save, so the next flush writes
    // whatever differs from the stored body.
    std::optional<QString> m_base;
    // Bodies this page wrote, so that their late echoes are not taken for changes made elsewhere.
    QSet<size_t> m_ownBodies;
    // Text whose save failed after an earlier page of the note closed, taken in at the first load.
    std::optional<QString> m_kept;
    bool m_keptRead = false;
    int m_writesInFlight = 0;
    bool m_loaded = false;
    bool m_preview = true;
    bool m_deleted = false;
    bool m_gone = false;
    bool m_closing = false;
    bool m_loading = false;
};

} // namespace tavrik::ui
