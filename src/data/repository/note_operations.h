#pragma once

#include "data/repository/repository_context.h"

#include <functional>

namespace tavrik::repo {

// The optional parts of a new note.
struct NewNote {
    QString body;
    bool isVoice = false;
    // "note", or "meeting" for a meeting note.
    QString kind = QStringLiteral("note");
    std::optional<QString> mediaId;
    std::optional<QString> projectId;
};

// The attendees of a meeting: the non-blank names of its attendees list, as stored; never fails,
// anything that is not a JSON list of texts gives none.
QStringList noteAttendees(const db::Note& note);

// Notes and meetings: a meeting is a note of kind "meeting" with a time, a length and attendees.
class NoteOperations {
public:
    using Notes = std::vector<db::Note>;

    explicit NoteOperations(std::shared_ptr<RepositoryContext> context);

    QFuture<db::Note> createNote(const QString& title, const NewNote& options = {});
    // Writes the note with all its fields; fails when it is no longer stored.
    QFuture<void> updateNote(const db::Note& note);
    // Writes only these fields, onto the note as stored at the moment of writing, even when they change
    // nothing; the copy stands in when none is stored. A window's older copy never undoes another change.
    QFuture<void> updateNote(const db::Note& note, const db::Note::Changes& changes);
    // Changes only the given fields of the note as stored when the write runs, so that whatever another
    // write changed meanwhile (an autosave, another window, a pull) stays. A change that alters nothing
    // writes and queues nothing. Gives the note as stored afterwards; fails when it is gone or deleted.
    QFuture<db::Note> changeNote(const QString& id, const db::Note::Changes& changes);
    // The same, with changes worked out from the stored note.
    QFuture<db::Note> changeNoteWith(const QString& id,
                                     std::function<db::Note::Changes(const db::Note&)> changesOf);
    // Both mark the stored note, or the given one when none is stored: its other fields are kept as stored.
    QFuture<void> deleteNote(const db::Note& note);
    QFuture<void> restoreNote(const db::Note& note);

    // The note with that id, deleted or not.
    std::unique_ptr<sql::LiveQuery<std::optional<db::Note>>> watchNote(const QString& id);
    // The space's plain notes that belong to no project, pinned first, then the latest changed.
    std::unique_ptr<sql::LiveQuery<Notes>> watchNotes(const QString& space);
    // Every meeting of the space, archived and project meetings included.
    std::unique_ptr<sql::LiveQuery<Notes>> watchMeetings(const QString& space);
    // Every unarchived note and meeting of the space, with or without a project.
    std::unique_ptr<sql::LiveQuery<Notes>> watchAllSpaceNotes(const QString& space);
    // A project's meetings and notes, of any space, archived included.
    std::unique_ptr<sql::LiveQuery<Notes>> watchProjectMeetings(const QString& projectId);
    std::unique_ptr<sql::LiveQuery<Notes>> watchProjectNotes(const QString& projectId);
    std::unique_ptr<sql::LiveQuery<Notes>> watchArchivedNotes(const QString& space);
    // Every live note and meeting whose reminder is set, of every space, archived included.
    QFuture<Notes> notesWithReminders();

private:
    static Json noteData(const db::Note& note);
    std::unique_ptr<sql::LiveQuery<Notes>> watchWhere(const QString& where, const QString& argument,
                                                      std::vector<sql::OrderBy> orderBy);

    std::shared_ptr<RepositoryContext> m_context;
};

} // namespace tavrik::repo
