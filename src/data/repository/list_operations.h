#pragma once

#include "data/repository/repository_context.h"

namespace tavrik::repo {

// Creating, changing, deleting and merging task lists, linking them to projects, and the list queries.
class ListOperations {
public:
    explicit ListOperations(std::shared_ptr<RepositoryContext> context);

    QFuture<db::TaskList> createList(const QString& name);
    // A new list of the active space linked to the project in the same write, so that no list is ever left
    // unlinked; the first list linked to a project becomes its main list.
    QFuture<db::TaskList> createProjectList(const QString& name, const QString& projectId);
    // Stores the whole row as given: for a copy just read, as imports and tests make.
    QFuture<void> updateList(const db::TaskList& list);
    // Writes only these fields, onto the list as stored at the moment of writing; the copy stands in when
    // none is stored. Every write from a copy a screen holds changes the list this way.
    QFuture<void> updateList(const db::TaskList& list, const db::TaskList::Changes& changes);
    // Soft deletion of the list and of all of its tasks.
    QFuture<void> deleteList(const QString& listId);
    // Moves every live task of from to the end of into, then deletes from.
    QFuture<void> mergeLists(const db::TaskList& from, const db::TaskList& into);
    // Links the list to the project (optionally as its main list), or unlinks it when none is given.
    QFuture<void> setListProject(const db::TaskList& list, const std::optional<QString>& projectId,
                                 bool main = false);
    // The list with that id, deleted or not.
    std::unique_ptr<sql::LiveQuery<std::optional<db::TaskList>>> watchList(const QString& id);
    std::unique_ptr<sql::LiveQuery<std::vector<db::TaskList>>> watchAllLists();
    // The space's lists that are neither main nor archived, most recently changed first.
    std::unique_ptr<sql::LiveQuery<std::vector<db::TaskList>>> watchOtherLists(const QString& space);
    std::unique_ptr<sql::LiveQuery<std::vector<db::TaskList>>> watchArchivedLists(const QString& space);
    // The project's main list first, then the others by position.
    std::unique_ptr<sql::LiveQuery<std::vector<db::TaskList>>> watchProjectLists(const QString& projectId);

    // Inside a job.
    static db::TaskList createList(RepositoryContext& context, sql::Connection& db, const QString& name);
    static void updateList(RepositoryContext& context, sql::Connection& db, const db::TaskList& list);
    static void changeList(RepositoryContext& context, sql::Connection& db, const db::TaskList& list,
                           db::TaskList::Changes changes);
    static void deleteList(RepositoryContext& context, sql::Connection& db, const QString& listId);

private:
    std::shared_ptr<RepositoryContext> m_context;
};

} // namespace tavrik::repo
