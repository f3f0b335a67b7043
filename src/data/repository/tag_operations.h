#pragma once

#include "data/repository/repository_context.h"

namespace tavrik::repo {

// Tags: names that tasks of any list carry by id.
class TagOperations {
public:
    explicit TagOperations(std::shared_ptr<RepositoryContext> context);

    QFuture<db::Tag> createTag(const QString& name);
    QFuture<void> renameTag(const db::Tag& tag, const QString& name);
    // Soft-deletes the tag and takes its id out of every live task that holds it.
    QFuture<void> deleteTag(const db::Tag& tag);
    // Every live tag, in the store's own order.
    std::unique_ptr<sql::LiveQuery<std::vector<db::Tag>>> watchTags();

private:
    std::shared_ptr<RepositoryContext> m_context;
};

} // namespace tavrik::repo
