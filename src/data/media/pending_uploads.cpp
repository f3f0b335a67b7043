#include "data/media/pending_uploads.h"

#include "data/domain/title_cut.h"
#include "data/media/private_files.h"
#include "platform/continue_on.h"
#include "platform/http/http_error.h"
#include "platform/uuid.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSet>

namespace tavrik::media {
namespace {

constexpr qsizetype noteTitleLimit = 60;
constexpr qsizetype noteTitleCut = 57;

QString textOr(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

QString mediaIdOf(const Json& media)
{
    const QString id = textOr(media, "id");
    if (id.isEmpty())
        throw api::ApiFormatError();
    return id;
}

// Windows of one process open the same file under different spellings of its path.
QString gateKey(sql::Connection& db)
{
    const auto row =
        db.selectOne(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'"));
    const QString file = row ? sql::textOf(row->at(0)) : QString();
    const QString canonical = QFileInfo(file).canonicalFilePath();
    return canonical.isEmpty() ? file : canonical;
}

// A refusal of the request itself, as opposed to the server being unreachable, busy or the session gone.
bool refusesTheId(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& failure) {
        const int status = failure.status();
        return failure.kind() == http::HttpError::Kind::Status && status >= 400 && status < 500 &&
               status != 401 && status != 408 && status != 429;
    } catch (...) {
        return false;
    }
}

void removeHandled(std::vector<PendingUpload>& stored, const std::vector<PendingUpload>& handled)
{
    for (const PendingUpload& done : handled) {
        const auto it = std::find_if(stored.begin(), stored.end(),
                                     [&](const PendingUpload& entry) { return entry.sameRecording(done); });
        if (it != stored.end())
            stored.erase(it);
    }
}

} // namespace

// One flush, from waiting for its turn to its final write.
struct PendingUploads::Run {
    QPromise<int> promise;
    FlushGate::Turn turn;
    std::vector<PendingUpload> entries;
    size_t index = 0;
    int count = 0;
    // The current entry's media id was made by this flush, not noted by an earlier one.
    bool freshId = false;
    // Uploaded or dropped; these leave the stored queue at the end.
    std::vector<PendingUpload> handled;

    PendingUpload& current() { return entries[index]; }
    void succeed(int result)
    {
        promise.addResult(result);
        promise.finish();
        turn.reset();
    }
    void fail(const std::exception_ptr& error)
    {
        promise.setException(error);
        promise.finish();
        turn.reset();
    }
};

PendingUploads::PendingUploads(db::AppDatabase& store, api::ApiClient& client, repo::Repository& repository,
                               QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_client(client)
    , m_repository(repository)
{
}

QFuture<void> PendingUploads::add(const QString& path, std::optional<qint64> durationMs,
                                  const QString& taskId)
{
    // Read and write in one transaction, so that a flush or another window writing the queue in between
    // cannot lose this entry or have its own change undone.
    return m_store.run([entry = PendingUpload::recording(path, durationMs, taskId)](sql::Connection& db) {
        db.transaction([&] {
            std::vector<PendingUpload> entries = read(db);
            entries.push_back(entry);
            write(db, entries);
        });
    });
}

QFuture<int> PendingUploads::flush()
{
    auto run = std::make_shared<Run>();
    run->promise.start();
    QFuture<int> result = run->promise.future();
    continueOn(
        this, m_store.run([](sql::Connection& db) { return gateKey(db); }),
        [this, run](const QString& key) {
            FlushGate::forKey(key)->enter(this, [this, run](FlushGate::Turn turn) {
                run->turn = std::move(turn);
                start(run);
            });
        },
        [run](const std::exception_ptr& error) { run->fail(error); });
    return result;
}

QFuture<int> PendingUploads::removeStrayFiles(const QString& folder, const QDateTime& before)
{
    // Read and removed in one job: a recording queued meanwhile is named by then.
    return m_store.run([folder, before](sql::Connection& db) {
        const QFileInfo place(folder);
        if (!place.exists() && !place.isSymLink())
            return 0;
        // Only the program's own private folder is tidied, never what a link planted in its place leads to.
        makePrivateFolder(folder);
        QSet<QString> named;
        for (const PendingUpload& entry : read(db))
            named.insert(QFileInfo(entry.path).absoluteFilePath());
        int removed = 0;
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& file : files) {
            if (named.contains(file.absoluteFilePath()) || file.lastModified() >= before)
                continue;
            if (QFile::remove(file.absoluteFilePath()))
                ++removed;
        }
        return removed;
    });
}

QString PendingUploads::noteTitleFrom(const QString& transcript)
{
    if (transcript.size() <= noteTitleLimit)
        return domain::firstLine(transcript);
    return domain::cutTitle(transcript, noteTitleLimit, noteTitleCut);
}

std::vector<PendingUpload> PendingUploads::read(sql::Connection& db)
{
    return parsePendingUploads(db::AppDatabase::getValue(db, QString::fromLatin1(storageKey)));
}

void PendingUploads::write(sql::Connection& db, const std::vector<PendingUpload>& entries)
{
    db::AppDatabase::setValue(db, QString::fromLatin1(storageKey), pendingUploadsText(entries));
}

template <class T, class Next>
void PendingUploads::step(const std::shared_ptr<Run>& run, QFuture<T> future, Next next)
{
    continueOn(this, std::move(future), std::move(next),
               [this, run](const std::exception_ptr& error) { entryFailed(run, error); });
}

void PendingUploads::start(const std::shared_ptr<Run>& run)
{
    continueOn(
        this, m_store.run([](sql::Connection& db) { return read(db); }),
        [this, run](std::vector<PendingUpload> entries) {
            if (entries.empty()) {
                run->succeed(0);
                return;
            }
            run->entries = std::move(entries);
            next(run);
        },
        [run](const std::exception_ptr& error) { run->fail(error); });
}

void PendingUploads::next(const std::shared_ptr<Run>& run)
{
    while (run->index < run->entries.size() && !QFileInfo(run->current().path).isFile()) {
        run->handled.push_back(run->current());
        ++run->index;
    }
    if (run->index == run->entries.size()) {
        finish(run);
        return;
    }
    const std::optional<QString> media = run->current().media;
    if (!media) {
        upload(run);
        return;
    }
    // An earlier flush uploaded this file but failed afterwards: finish from the local copy of the
    // media item when it got that far, else send the file again under the same id.
    step(run, m_store.run([id = *media](sql::Connection& db) {
        return sql::selectById<db::MediaItemsTable>(db, id);
    }),
         [this, run](const std::optional<db::MediaItem>& item) {
             if (item && !item->deletedAt)
                 deliver(run, item->id, item->transcript.trimmed());
             else
                 upload(run);
         });
}

void PendingUploads::upload(const std::shared_ptr<Run>& run)
{
    if (run->current().media) {
        send(run);
        return;
    }
    // The id the client makes is noted before the request goes, so that a repeated request, also one
    // after a restart, finds the row the first one made instead of making another.
    run->current().rememberMedia(newUuidV4());
    run->freshId = true;
    step(run, noteMedia(run->current()), [this, run] { send(run); });
}

void PendingUploads::send(const std::shared_ptr<Run>& run)
{
    const PendingUpload& entry = run->current();
    QFuture<Json> sent;
    try {
        sent = m_client.uploadMedia(entry.path, QStringLiteral("audio"), entry.media, entry.durationMs);
    } catch (...) {
        entryFailed(run, std::current_exception());
        return;
    }
    continueOn(
        this, std::move(sent),
        [this, run](const Json& media) {
            run->current().rememberMedia(mediaIdOf(media));
            // Noted in the stored queue before anything else can fail, so that a retry does not upload
            // the recording a second time.
            step(run, noteMedia(run->current()), [this, run, media] { store(run, media); });
        },
        [this, run](const std::exception_ptr& error) {
            // The id from an earlier attempt is no longer the recording's to use (taken, or invalid now):
            // a fresh upload, else this entry would hold up the queue for good. A refusal of an id made
            // just now is about something else.
            if (run->freshId || !refusesTheId(error)) {
                entryFailed(run, error);
                return;
            }
            qDebug().noquote() << "pending upload: the server refused media id" << *run->current().media
                               << "- uploading anew";
            run->current().forgetMedia();
            upload(run);
        });
}

QFuture<void> PendingUploads::noteMedia(const PendingUpload& changed)
{
    return m_store.run([changed](sql::Connection& db) {
        db.transaction([&] {
            std::vector<PendingUpload> stored = read(db);
            for (PendingUpload& entry : stored) {
                if (entry.sameRecording(changed)) {
                    if (changed.media)
                        entry.rememberMedia(*changed.media);
                    else
                        entry.forgetMedia();
                    write(db, stored);
                    return;
                }
            }
        });
    });
}

void PendingUploads::store(const std::shared_ptr<Run>& run, const Json& media)
{
    step(run, m_repository.upsertMedia(media), [this, run, media](const db::MediaItem& item) {
        deliver(run, item.id, textOr(media, "transcript").trimmed());
    });
}

void PendingUploads::deliver(const std::shared_ptr<Run>& run, const QString& mediaId,
                             const QString& transcript)
{
    if (run->current().task)
        deliverToTask(run, mediaId, transcript);
    else if (run->current().note)
        deliverToNote(run, mediaId, transcript);
    else
        uploaded(run);
}

void PendingUploads::deliverToTask(const std::shared_ptr<Run>& run, const QString& mediaId,
                                   const QString& transcript)
{
    // Read and written in one job: a rename or a tick meanwhile stays.
    const auto fill = [id = *run->current().task, mediaId, transcript](repo::RepositoryContext& context,
                                                                       sql::Connection& db) {
        const std::optional<db::Task> task = repo::RepositoryCore::getTask(db, id);
        if (!task || task->deletedAt)
            return;
        const bool heard = !transcript.isEmpty();
        repo::TaskOperations::updateTask(
            context, db,
            task->copyWith({
                .title = heard && task->title == QLatin1String(placeholderTitle) ? transcript : task->title,
                .transcript = heard ? transcript : task->transcript,
                .mediaId = std::optional<QString>(mediaId),
            }));
    };
    step(run, m_repository.context()->write(fill), [this, run] { uploaded(run); });
}

void PendingUploads::deliverToNote(const std::shared_ptr<Run>& run, const QString& mediaId,
                                   const QString& transcript)
{
    step(run, m_store.run([id = *run->current().note](sql::Connection& db) {
        return sql::selectById<db::NotesTable>(db, id);
    }),
         [this, run, mediaId, transcript](const std::optional<db::Note>& note) {
             if (!note || note->deletedAt) {
                 uploaded(run);
                 return;
             }
             // Worked out on the note as stored when the write runs: an autosave meanwhile stays.
             const auto changesOf = [mediaId, transcript](const db::Note& stored) {
                 db::Note::Changes changes{.mediaId = std::optional<QString>(mediaId)};
                 if (!transcript.isEmpty() && stored.title == QLatin1String(placeholderTitle))
                     changes.title = noteTitleFrom(transcript);
                 if (stored.body.isEmpty())
                     changes.body = transcript;
                 return changes;
             };
             step(run, m_repository.changeNoteWith(note->id, changesOf).then([](const db::Note&) {}),
                  [this, run] { uploaded(run); });
         });
}

void PendingUploads::uploaded(const std::shared_ptr<Run>& run)
{
    // The recording is safe on the server; a file that cannot be removed only costs disk space.
    QFile::remove(run->current().path);
    ++run->count;
    run->handled.push_back(run->current());
    ++run->index;
    run->freshId = false;
    next(run);
}

void PendingUploads::entryFailed(const std::shared_ptr<Run>& run, const std::exception_ptr& error)
{
    qDebug().noquote() << QString::fromLatin1(failurePrefix) + api::ApiClient::describe(error);
    finish(run);
}

void PendingUploads::finish(const std::shared_ptr<Run>& run)
{
    if (run->handled.empty()) {
        run->succeed(run->count);
        return;
    }
    // Only the entries this flush handled leave the queue; what was added meanwhile stays.
    continueOn(
        this, m_store.run([handled = run->handled](sql::Connection& db) {
            db.transaction([&] {
                std::vector<PendingUpload> stored = read(db);
                removeHandled(stored, handled);
                write(db, stored);
            });
        }),
        [run] { run->succeed(run->count); }, [run](const std::exception_ptr& error) { run->fail(error); });
}

} // namespace tavrik::media
