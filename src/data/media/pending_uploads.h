#pragma once

#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "data/media/flush_gate.h"
#include "data/media/pending_upload.h"
#include "data/repository/repository.h"

#include <QFuture>
#include <QObject>

namespace tavrik::media {

// Voice recordings made while the server could not be reached wait in their files, queued in the
// key-value entry "pending_uploads". After each successful sync, flush uploads them in order, stores
// the server's media item and fills the receiving task or note with the media link and transcript.
class PendingUploads : public QObject {
    Q_OBJECT
public:
    static constexpr const char* storageKey = "pending_uploads";
    // The title of a task or note waiting for its transcript; recognised by exact comparison.
    static constexpr const char* placeholderTitle = "Voice note (will be transcribed when online)";
    static constexpr const char* failurePrefix = "pending upload failed, will retry: ";

    PendingUploads(db::AppDatabase& store, api::ApiClient& client, repo::Repository& repository,
                   QObject* parent = nullptr);

    // Queues the recording for the task. Fails with PendingUploadsError when the stored queue is
    // unreadable.
    QFuture<void> add(const QString& path, std::optional<qint64> durationMs, const QString& taskId);
    // Uploads what is queued and gives the number of recordings uploaded. The first failed upload
    // stops it and keeps that entry and the later ones queued. Fails with PendingUploadsError when
    // the stored queue is unreadable.
    QFuture<int> flush();

    // Removes the files of the folder that no queued upload names and that were last written before
    // the instant, and gives how many went. Recordings of a sheet that closed or a run that ended
    // before they were queued would otherwise stay for good. A folder that is not the program's own
    // private one (a link in its place, one that others may enter) is refused with MediaCacheError.
    QFuture<int> removeStrayFiles(const QString& folder, const QDateTime& before);

    // The title a note gets from its transcript.
    static QString noteTitleFrom(const QString& transcript);

private:
    struct Run;

    static std::vector<PendingUpload> read(sql::Connection& db);
    static void write(sql::Connection& db, const std::vector<PendingUpload>& entries);

    template <class T, class Next>
    void step(const std::shared_ptr<Run>& run, QFuture<T> future, Next next);

    void start(const std::shared_ptr<Run>& run);
    void next(const std::shared_ptr<Run>& run);
    // Gives the entry an id of the client's own when it has none, then sends it.
    void upload(const std::shared_ptr<Run>& run);
    void send(const std::shared_ptr<Run>& run);
    // Writes the entry's media id, or its absence, into the stored queue.
    QFuture<void> noteMedia(const PendingUpload& changed);
    void store(const std::shared_ptr<Run>& run, const Json& media);
    void deliver(const std::shared_ptr<Run>& run, const QString& mediaId, const QString& transcript);
    void deliverToTask(const std::shared_ptr<Run>& run, const QString& mediaId, const QString& transcript);
    void deliverToNote(const std::shared_ptr<Run>& run, const QString& mediaId, const QString& transcript);
    void uploaded(const std::shared_ptr<Run>& run);
    void entryFailed(const std::shared_ptr<Run>& run, const std::exception_ptr& error);
    void finish(const std::shared_ptr<Run>& run);

    db::AppDatabase& m_store;
    api::ApiClient& m_client;
    repo::Repository& m_repository;
};

} // namespace tavrik::media
