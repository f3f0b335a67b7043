/*
 * Keeps notes and meetings, which share one table and differ by kind. The writers end alike,
 * storing a row and queueing that change under the same time, but start from different bases: the
 * caller's full copy, the stored row with the copy as a fallback, or strictly the stored row.
 * Choosing among them decides whether changes made elsewhere in the meantime survive. The live
 * lists go through watchWhere and differ only in condition and order.
 */
#include "data/repository/note_operations.h"

#include "data/repository/payloads.h"
#include "data/repository/write_access.h"
#include "platform/uuid.h"

namespace tavrik::repo {
namespace {

// The queries below spell the same word inside their SQL text, so a change here has to be made
// there too.
const QString meetingKind = QStringLiteral("meeting");

} // namespace

QStringList noteAttendees(const db::Note& note)
{
    // The attendees are kept as JSON text in one column. A new note starts with "[]", which yields
    // an empty list here.
    const std::optional<Json> parsed = parseJson(note.attendees);
    if (!parsed || !parsed->is_array())
        return {};
    QStringList names;
    // Unusable elements are skipped one by one and don't spoil the rest: ["Chair", "  ", 3] gives
    // just "Chair".
    for (const Json& element : *parsed) {
        if (!element.is_string())
            continue;
        const QString name = fromStd(element.get<std::string>());
        // Trimming serves only the test for blankness; a name with spaces around it is returned
        // with them.
        if (!name.trimmed().isEmpty())
            names << name;
    }
    return names;
}

NoteOperations::NoteOperations(std::shared_ptr<RepositoryContext> context)
    : m_context(std::move(context))
{
}

Json NoteOperations::noteData(const db::Note& note)
{
    return payloadOf(note);
}

QFuture<db::Note> NoteOperations::createNote(const QString& title, const NewNote& options)
{
    return m_context->write([title, options](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        // Used only to pick the colour; unlike a task list, a note gets no position from it.
        const qint64 n = RepositoryContext::nextOrd(db);
        // A new meeting is given the present moment as its time, so it has a place in lists sorted
        // by meeting_at; a note of another kind gets none.
        const db::Note note{
            .id = newUuidV4(),
            .createdAt = now,
            .updatedAt = now,
            .title = title,
            .body = options.body,
            .isVoice = options.isVoice,
            .mediaId = options.mediaId,
            .color = itemColor(n),
            .archived = false,
            .pinned = false,
            .projectId = options.projectId,
            .space = context.activeSpace(db),
            .kind = options.kind,
            .meetingAt = options.kind == meetingKind ? std::optional(now) : std::nullopt,
            .attendees = QStringLiteral("[]"),
        };
        sql::insert<db::NotesTable>(db, note);
        RepositoryContext::enqueue(db, entity::note, note.id, op::upsert, noteData(note), now);
        return note;
    });
}

QFuture<void> NoteOperations::updateNote(const db::Note& note)
{
    return m_context->write([note](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        // All fields but updatedAt are the caller's, so this overwrites whatever was stored since
        // the copy was read.
        const db::Note row = note.copyWith({.updatedAt = now});
        // Before the write: a change may take the note out of a project the user may only view.
        requireWriteAccess(db, entity::note, row.id);
        RepositoryContext::replaceRow<db::NotesTable>(db, row);
        RepositoryContext::enqueue(db, entity::note, row.id, op::upsert, noteData(row), now);
    });
}

QFuture<void> NoteOperations::updateNote(const db::Note& note, const db::Note::Changes& changes)
{
    return m_context->write([note, changes](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        // The captured changes are const inside the lambda, so the time is set on a copy.
        db::Note::Changes stamped = changes;
        stamped.updatedAt = now;
        const db::Note row = RepositoryContext::updateRow<db::NotesTable>(db, note, stamped);
        // Queues the row that updateRow returns, so the payload also carries fields the caller
        // neither changed nor had up to date.
        RepositoryContext::enqueue(db, entity::note, row.id, op::upsert, noteData(row), now);
    });
}

QFuture<db::Note> NoteOperations::changeNote(const QString& id, const db::Note::Changes& changes)
{
    // The stored note is ignored here because the changes are already fixed; the checks and the
    // write are those of changeNoteWith.
    return changeNoteWith(id, [changes](const db::Note&) { return changes; });
}

QFuture<db::Note> NoteOperations::changeNoteWith(const QString& id,
                                                 std::function<db::Note::Changes(const db::Note&)> changesOf)
{
    return m_context->write(
        [id, changesOf = std::move(changesOf)](RepositoryContext& context, sql::Connection& db) {
            // Read inside the job, so changesOf works on the note as it stands when the write runs
            // and not when the caller asked.
            const std::optional<db::Note> stored = sql::selectById<db::NotesTable>(db, id);
            if (!stored || stored->deletedAt)
                throw RepositoryError(QStringLiteral("note %1 is no longer stored").arg(id));
            db::Note::Changes changes = changesOf(*stored);
            // Setting the stored time for now keeps updatedAt out of the comparison below; with a
            // fresh time no two copies would ever be equal.
            changes.updatedAt = stored->updatedAt;
            // Dropping the field leaves the deletion mark untouched, so a note can't be deleted by
            // this path; deleteNote does that.
            changes.deletedAt.reset();
            // Pinning a note that is already pinned ends here: nothing is written or queued, and
            // updatedAt keeps its old value. This comes before the access check, so a change
            // without effect succeeds without it.
            if (stored->copyWith(changes) == *stored)
                return *stored;
            const QDateTime now = context.now();
            changes.updatedAt = now;
            const db::Note row = stored->copyWith(changes);
            // Asked before replaceRow, as in updateNote, because the change itself may move the
            // note to another project.
            requireWriteAccess(db, entity::note, row.id);
            RepositoryContext::replaceRow<db::NotesTable>(db, row);
            RepositoryContext::enqueue(db, entity::note, row.id, op::upsert, noteData(row), now);
            return row;
        });
}

QFuture<void> NoteOperations::deleteNote(const db::Note& note)
{
    return m_context->write([note](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        // Starts from the stored row so that a deletion from an old copy doesn't bring back old
        // text; the copy is used only when no row is found.
        const db::Note base = RepositoryContext::storedOr<db::NotesTable>(db, note);
        RepositoryContext::replaceRow<db::NotesTable>(db,
                                                      base.copyWith({.updatedAt = now, .deletedAt = now}));
        RepositoryContext::enqueueDelete(db, entity::note, note.id, now);
    });
}

QFuture<void> NoteOperations::restoreNote(const db::Note& note)
{
    return m_context->write([note](RepositoryContext& context, sql::Connection& db) {
        const QDateTime now = context.now();
        // An unset deletedAt would mean "leave as it is", so the mark has to be removed with an
        // explicit cleared value.
        const db::Note row = RepositoryContext::storedOr<db::NotesTable>(db, note).copyWith(
            {.updatedAt = now, .deletedAt = db::cleared<QDateTime>()});
        RepositoryContext::replaceRow<db::NotesTable>(db, row);
        // Restoring is queued as an ordinary upsert of the whole note, not as a special operation.
        RepositoryContext::enqueue(db, entity::note, row.id, op::upsert, noteData(row), now);
    });
}

std::unique_ptr<sql::LiveQuery<std::optional<db::Note>>> NoteOperations::watchNote(const QString& id)
{
    return m_context->watch<std::optional<db::Note>>(
        {db::NotesTable::info().name},
        [id](RepositoryContext&, sql::Connection& db) { return sql::selectById<db::NotesTable>(db, id); });
}

// The condition must hold exactly one placeholder, since a single argument is bound to it.
std::unique_ptr<sql::LiveQuery<NoteOperations::Notes>>
NoteOperations::watchWhere(const QString& where, const QString& argument, std::vector<sql::OrderBy> orderBy)
{
    return sql::watchRows<db::NotesTable>(
        m_context->store(), {.where = where, .args = {argument}, .orderBy = std::move(orderBy)});
}

std::unique_ptr<sql::LiveQuery<NoteOperations::Notes>> NoteOperations::watchNotes(const QString& space)
{
    return watchWhere(
        QStringLiteral("deleted_at IS NULL AND archived = 0 AND space = ? AND project_id IS NULL "
                       "AND kind <> 'meeting'"),
        space, {{QStringLiteral("pinned"), true}, {QStringLiteral("updated_at"), true}});
}

// Archived meetings are included because there is no test of archived. SQLite puts NULL last in
// descending order, so meetings without a time follow those that have one.
std::unique_ptr<sql::LiveQuery<NoteOperations::Notes>> NoteOperations::watchMeetings(const QString& space)
{
    return watchWhere(QStringLiteral("deleted_at IS NULL AND space = ? AND kind = 'meeting'"), space,
                      {{QStringLiteral("pinned"), true},
                       {QStringLiteral("meeting_at"), true},
                       {QStringLiteral("updated_at"), true}});
}

// Tests neither kind nor project, so its result overlaps with watchNotes and watchMeetings.
std::unique_ptr<sql::LiveQuery<NoteOperations::Notes>>
NoteOperations::watchAllSpaceNotes(const QString& space)
{
    return watchWhere(QStringLiteral("deleted_at IS NULL AND archived = 0 AND space = ?"), space,
                      {{QStringLiteral("pinned"), true}, {QStringLiteral("updated_at"), true}});
}

std::unique_ptr<sql::LiveQuery<NoteOperations::Notes>>
NoteOperations::watchProjectMeetings(const QString& projectId)
{
    return watchWhere(QStringLiteral("deleted_at IS NULL AND project_id = ? AND kind = 'meeting'"), projectId,
                      {{QStringLiteral("meeting_at"), true}, {QStringLiteral("updated_at"), true}});
}

// The kind test is the opposite of the one in watchProjectMeetings, so together the two cover a
// project's notes without showing one twice.
std::unique_ptr<sql::LiveQuery<NoteOperations::Notes>>
NoteOperations::watchProjectNotes(const QString& projectId)
{
    return watchWhere(QStringLiteral("deleted_at IS NULL AND project_id = ? AND kind <> 'meeting'"),
                      projectId, {{QStringLiteral("pinned"), true}, {QStringLiteral("updated_at"), true}});
}

// Archived meetings and project notes appear here as well, since only archived and the space are
// tested. Pinning plays no part in this order.
std::unique_ptr<sql::LiveQuery<NoteOperations::Notes>>
NoteOperations::watchArchivedNotes(const QString& space)
{
    return watchWhere(QStringLiteral("deleted_at IS NULL AND archived = 1 AND space = ?"), space,
                      {{QStringLiteral("updated_at"), true}});
}

// A single reading, not a live query: callers must ask again after changes. Reminders whose time
// has passed are included, because the condition only asks whether one is set.
QFuture<NoteOperations::Notes> NoteOperations::notesWithReminders()
{
    return m_context->read([](RepositoryContext&, sql::Connection& db) {
        return sql::select<db::NotesTable>(
            db, QStringLiteral("WHERE deleted_at IS NULL AND reminder_at IS NOT NULL"));
    });
}

} // namespace tavrik::repo
