/*
 * Checks what creating, renaming and deleting a tag writes to the store and what it queues. A task
 * keeps its tags as the text of a JSON array of ids, so deleting a tag also rewrites the live
 * tasks that hold it. The helpers plant exact ids and texts, and clearMutations then empties the
 * queue so that only the deletion's entries are counted.
 */
#include "repository_fixture.h"

using namespace tavrik;

namespace {

class TagTest : public test::RepositoryTest {
protected:
    db::TaskList list = putList("Errands");

    db::Task taskWithTags(const QString& tagIds)
    {
        const db::Task created = wait(repository.createTask(list.id, "task"));
        // Written past the repository, so the text can be anything, even broken JSON. The task is
        // read again afterwards because created still has the old tags.
        store.sync([&](sql::Connection& c) {
            c.execute("UPDATE tasks SET tag_ids = ? WHERE id = ?", {tagIds, created.id});
        });
        return task(created.id);
    }
    // createTag takes only a name; this lets a test choose ids that overlap, such as t-1 and t-10.
    db::Tag tagWithId(const QString& id, const QString& name)
    {
        const db::Tag tag{
            .id = id, .createdAt = seconds(clock.now()), .updatedAt = seconds(clock.now()), .name = name};
        put<db::TagsTable>(tag);
        return tag;
    }
};

TEST_F(TagTest, CreatingAndRenamingQueueOnlyTheName)
{
    const db::Tag tag = wait(repository.createTag("home"));
    EXPECT_EQ(stored<db::TagsTable>(tag.id)->name, "home");
    // Without this step the rename would carry the same time as the creation, and the check of
    // updatedAt would prove nothing.
    clock.advanceSecs(10);
    wait(repository.renameTag(tag, "house"));
    EXPECT_EQ(stored<db::TagsTable>(tag.id)->updatedAt, seconds(clock.now()));

    const auto queued = mutations();
    // One entry for each call, oldest first: the rename is not folded into the waiting creation.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].entity, "tag");
    EXPECT_EQ(queued[0].data, R"({"name":"home"})");
    EXPECT_EQ(queued[1].data, R"({"name":"house"})");
}

TEST_F(TagTest, DeletingAnUnusedTagWritesOnlyTheTag)
{
    const db::Tag tag = wait(repository.createTag("home"));
    clearMutations();
    clock.advanceSecs(10);
    wait(repository.deleteTag(tag));
    // The row is marked, not removed, so it can still be read after the deletion.
    const db::Tag deleted = *stored<db::TagsTable>(tag.id);
    EXPECT_EQ(deleted.deletedAt, seconds(clock.now()));
    EXPECT_EQ(deleted.updatedAt, seconds(clock.now()));
    const auto queued = mutations();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].op, "delete");
    EXPECT_EQ(queued[0].data, "{}");

    auto live = repository.watchTags();
    // An unread value is not an empty list, so wait for the first read before looking inside.
    ASSERT_TRUE(test::waitUntil([&] { return live->value().has_value(); }));
    EXPECT_TRUE(live->value()->empty());
}

TEST_F(TagTest, DeletingATagTakesItsIdOutOfLiveTasksOnly)
{
    const db::Tag tag = tagWithId("t-1", "home");
    const db::Task both = taskWithTags(R"(["t-1","t-2"])");
    const db::Task only = taskWithTags(R"(["t-1"])");
    // The text t-1 is also found within t-10, so only a match of the whole id leaves this task
    // alone.
    const db::Task prefix = taskWithTags(R"(["t-10"])");
    const db::Task gone = taskWithTags(R"(["t-1"])");
    wait(repository.deleteTask(gone));
    clearMutations();

    wait(repository.deleteTag(tag));
    EXPECT_EQ(task(both.id).tagIds, R"(["t-2"])");
    EXPECT_EQ(task(only.id).tagIds, "[]");
    EXPECT_EQ(task(prefix.id).tagIds, R"(["t-10"])");
    EXPECT_EQ(task(gone.id).tagIds, R"(["t-1"])");

    const auto queued = mutations();
    // The tag first, then the two tasks that changed. The prefix task and the deleted one queue
    // nothing.
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].entity, "tag");
    EXPECT_EQ(queued[1].entityId, both.id);
    EXPECT_TRUE(queued[1].data.contains(R"("tags":["t-2"])"));
    EXPECT_EQ(queued[2].entityId, only.id);
}

TEST_F(TagTest, IdsWithPatternCharactersMatchOnlyThemselves)
{
    const db::Tag tag = tagWithId("a%_\\", "odd");
    const db::Task lookalike = taskWithTags(R"(["abc\\"])");
    const db::Task holder = taskWithTags(R"(["a%_\\"])");
    wait(repository.deleteTag(tag));
    EXPECT_EQ(task(lookalike.id).tagIds, R"(["abc\\"])");
    EXPECT_EQ(task(holder.id).tagIds, "[]");
}

TEST_F(TagTest, ACorruptHolderStopsTheDeletionWithoutAChange)
{
    const db::Tag tag = tagWithId("t-1", "home");
    const db::Task fine = taskWithTags(R"(["t-1"])");
    // The quoted id is there, but the brace is never closed, so the text cannot be parsed as JSON.
    taskWithTags(R"({"t-1")");
    clearMutations();

    EXPECT_THROW(wait(repository.deleteTag(tag)), repo::RepositoryError);
    // A failure must leave no trace: the tag, the holder with sound text and the queue all stay as
    // they were.
    EXPECT_FALSE(stored<db::TagsTable>(tag.id)->deletedAt);
    EXPECT_EQ(task(fine.id).tagIds, R"(["t-1"])");
    EXPECT_TRUE(mutations().empty());
}

} // namespace
