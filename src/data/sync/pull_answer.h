#pragma once

#include "data/db/gen/tables.h"
#include "platform/json.h"

namespace tavrik::sync {

// One row that the server reports deleted.
struct PulledDeletion {
    QString entity;
    QString id;
};

// A pull answer turned into records, every row checked before anything is written.
struct PullAnswer {
    std::vector<db::TaskList> taskLists;
    std::vector<db::Tag> tags;
    std::vector<db::Note> notes;
    std::vector<db::Project> projects;
    std::vector<db::Task> tasks;
    std::vector<db::SubTask> subTasks;
    std::vector<db::TaskComment> taskComments;
    std::vector<db::ProjectTask> projectTasks;
    std::vector<db::ProjectUpdate> projectUpdates;
    std::vector<db::ArchiveEntry> archiveEntries;
    std::vector<db::MediaItem> mediaItems;
    std::vector<db::Attachment> attachments;
    std::vector<PulledDeletion> deletions;
    // The text stored as the new "sync_seq".
    QString seq;

    qsizetype rowCount() const;
};

// Throws SyncFormatError when the answer or any of its rows breaks the protocol.
PullAnswer readPullAnswer(const Json& answer);

} // namespace tavrik::sync
