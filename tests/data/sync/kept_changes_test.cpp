/*
 * Checks what stays in the local store when a sign-in ends and what the next sign-in does with it.
 * The tests fill a store, queue edits or set the upload and note-text entries, and then clear it,
 * mostly by way of a failed sync run whose handler calls clearKeepingChanges. After that,
 * clearForAccount either keeps the changes for the same account or discards them for another, and
 * a further run shows what reaches the server. The counts, the remaining keys and the pushed ids
 * are the evidence.
 */
#include "row_count.h"
#include "sync_over_http_fixture.h"

#include "data/media/pending_uploads.h"
#include "data/sync/kept_changes.h"
#include "data/sync/store_session.h"

using namespace tavrik;
using sync::KeptChanges;

namespace {

const QString uploadsKey = QString::fromLatin1(media::PendingUploads::storageKey);
const QString recordings = QStringLiteral(R"([{"path":"/tmp/memo.m4a","task":"a"}])");
const QString noteTextsKey = QString::fromLatin1(sync::unsavedNoteTextsKey);
const QString sessionKey = QString::fromLatin1(sync::sessionKey);
// One id is also queued by the test that uses this and the other is not, which shows whether a
// note in both places is counted twice.
const QString noteTexts = QStringLiteral(R"({"queued":"typed offline","only":"never saved"})");

// Every key of the key-value table, in order.
QStringList storedKeys(test::TempStore& store)
{
    return store.sync([](sql::Connection& c) {
        QStringList keys;
        // The expected lists below are compared in order, so they have to be sorted by key as
        // well.
        for (const db::KeyValue& kv : sql::select<db::KeyValuesTable>(c, "ORDER BY key"))
            keys << kv.key;
        return keys;
    });
}

qint64 rowsOf(test::TempStore& store, const char* table)
{
    return store.sync([table](sql::Connection& c) { return test::rowCount(c, QLatin1String(table)); });
}

class KeptChangesTest : public SyncOverHttp {
protected:
    // A signed-in store: a synced list, the pull's mark, the account's id and a few settings.
    void fillStore()
    {
        test::await(store->setValue(QStringLiteral("my_user_id"), QString::number(user.id)));
        test::await(store->setValue(QStringLiteral("sync_seq"), QStringLiteral("42")));
        test::await(store->setValue(QStringLiteral("profile_json"), QStringLiteral(R"({"id":1})")));
        store.sync([](sql::Connection& c) {
            c.execute(QStringLiteral("INSERT INTO task_lists (id, name, color, created_at, updated_at) "
                                     "VALUES ('inbox', 'Inbox', '#fff', 0, 0)"));
        });
    }
    // A new sign-in of the account, as the sign-in page leaves the client.
    void signInAs(qint64 userId)
    {
        const testserver::TokenPair tokens = server.issueTokens(userId);
        session.secrets.set(QStringLiteral("access"), QString::fromStdString(tokens.access));
        session.secrets.set(QStringLiteral("refresh"), QString::fromStdString(tokens.refresh));
        test::await(client->loadTokens());
    }
    // The sign-in ends on its own during a run, as when the server refuses the refresh.
    KeptChanges loseTheSession()
    {
        std::optional<QFuture<KeptChanges>> kept;
        // Must be set before the run, because the handler is called during it. The optional then
        // tells whether the session was really lost.
        service->onSessionLost = [&] { kept = sync::clearKeepingChanges(store.db()); };
        // Both faults are needed: the expired access token forces a refresh, and the refused
        // refresh ends the session.
        server.expireAccessTokens();
        server.refuseRefresh();
        runOnce();
        // Later runs in the same test need a server that answers normally again.
        server.clearFaults();
        EXPECT_TRUE(kept.has_value());
        return kept ? test::await(*kept) : KeptChanges{};
    }
};

TEST_F(KeptChangesTest, ALostSessionKeepsOnlyTheQueueTheRecordingsAndTheirAccount)
{
    fillStore();
    queueTask(QStringLiteral("a"), QStringLiteral("First"));
    queueTask(QStringLiteral("a"), QStringLiteral("First, renamed"));
    queueTask(QStringLiteral("b"));
    test::await(store->setValue(uploadsKey, recordings));

    const KeptChanges kept = loseTheSession();
    // Two queued items, whatever their number of edits, and one recording.
    EXPECT_EQ(kept, (KeptChanges{.count = 3, .owner = QString::number(user.id)}));
    EXPECT_EQ(test::await(sync::keptChanges(store.db())), kept);
    // Three is the number of edits, two of "a" and one of "b". It equals the count above by
    // chance, which is two items plus one recording.
    EXPECT_EQ(queueLength(), 3);
    EXPECT_EQ(rowsOf(store, "task_lists"), 0);
    // The pull's mark and the profile are gone; the account's id stays because the kept changes
    // need an owner.
    EXPECT_EQ(storedKeys(store), (QStringList{QStringLiteral("my_user_id"), uploadsKey, sessionKey}));
}

TEST_F(KeptChangesTest, ALostSessionWithNothingQueuedEmptiesEverything)
{
    fillStore();
    EXPECT_EQ(loseTheSession(), KeptChanges{});
    // Only the mark that the store belongs to no one.
    EXPECT_EQ(storedKeys(store), QStringList{sessionKey});
    EXPECT_EQ(test::await(store->getValue(sessionKey)), QString());
    EXPECT_EQ(rowsOf(store, "task_lists"), 0);
}

TEST_F(KeptChangesTest, UnsavedNoteTextsStayWithTheQueueAndCountOncePerNote)
{
    fillStore();
    store.sync([](sql::Connection& c) {
        test::enqueue(c, test::mutation("note", "queued", "upsert", R"({"title":"Q"})"));
    });
    test::await(store->setValue(noteTextsKey, noteTexts));

    // The queued note and the note known only by its kept text.
    EXPECT_EQ(loseTheSession(), (KeptChanges{.count = 2, .owner = QString::number(user.id)}));
    EXPECT_EQ(storedKeys(store), (QStringList{QStringLiteral("my_user_id"), sessionKey, noteTextsKey}));
    EXPECT_EQ(test::await(store->getValue(noteTextsKey)), noteTexts);

    // With true the queue and the texts survive for their owner; with false, as below, they are
    // dropped.
    test::await(sync::clearForAccount(store.db(), QString::number(user.id), true));
    EXPECT_EQ(test::await(store->getValue(noteTextsKey)), noteTexts) << "the same account gets them back";
    test::await(sync::clearForAccount(store.db(), QStringLiteral("bo"), false));
    EXPECT_EQ(test::await(store->getValue(noteTextsKey)), std::nullopt) << "discarded with the queue";
}

TEST_F(KeptChangesTest, UnsavedNoteTextsAloneAreKeptAndAnUnreadableEntryCountsAsOne)
{
    fillStore();
    // A lone brace can't be parsed, so the number of notes in it is unknown. It is counted as one
    // and kept unchanged, so that the text isn't lost.
    test::await(store->setValue(noteTextsKey, QStringLiteral("{")));
    EXPECT_EQ(loseTheSession(), (KeptChanges{.count = 1, .owner = QString::number(user.id)}));
    EXPECT_EQ(test::await(store->getValue(noteTextsKey)), QStringLiteral("{"));
}

TEST_F(KeptChangesTest, AnUnreadableRecordingQueueIsKeptAndCounted)
{
    test::await(store->setValue(uploadsKey, QStringLiteral("not json")));
    // The store is not filled first, so it has no my_user_id, and the result has changes but no
    // owner.
    const KeptChanges kept = test::await(sync::clearKeepingChanges(store.db()));
    EXPECT_EQ(kept.count, 1);
    EXPECT_EQ(kept.owner, std::nullopt) << "the store never learnt its account";
    EXPECT_EQ(test::await(store->getValue(uploadsKey)), QStringLiteral("not json"));
}

TEST_F(KeptChangesTest, SigningInAgainToTheSameAccountSendsTheKeptChanges)
{
    fillStore();
    queueTask(QStringLiteral("a"), QStringLiteral("Written offline"));
    loseTheSession();
    // The failed run delivered nothing, so what arrives later can only come from the kept queue.
    EXPECT_TRUE(server.pushedMutations().empty());

    signInAs(user.id);
    // Comes after the new tokens and before the run. The synced rows were emptied, so the mark 42
    // has to go too: a pull from there would miss the older rows.
    test::await(sync::clearForAccount(store.db(), QString::number(user.id), true));
    EXPECT_EQ(queueLength(), 1);
    EXPECT_EQ(test::await(store->getValue(QStringLiteral("sync_seq"))), std::nullopt)
        << "the first pull starts from the beginning";
    runOnce();
    EXPECT_EQ(service->state(), sync::SyncState::synced);
    EXPECT_EQ(pushedIds(), std::vector<std::string>{"a"});
    const auto row = server.row("task", "a");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["title"], "Written offline");
    EXPECT_EQ(queueLength(), 0);
    // Once the queue is sent the count is zero, but the store still knows its owner.
    EXPECT_EQ(test::await(sync::keptChanges(store.db())), (KeptChanges{.owner = QString::number(user.id)}));
}

TEST_F(KeptChangesTest, AnotherAccountGetsAnEmptyStoreAndNoneOfTheChanges)
{
    fillStore();
    queueTask(QStringLiteral("a"));
    test::await(store->setValue(uploadsKey, recordings));
    loseTheSession();

    const qint64 other = server.createUser("bo@example.org", "Bo");
    signInAs(other);
    test::await(sync::clearForAccount(store.db(), QString::number(other), false));
    EXPECT_EQ(queueLength(), 0);
    // The key my_user_id is present again but now holds the new account's id, as the next check
    // shows.
    EXPECT_EQ(storedKeys(store), (QStringList{QStringLiteral("my_user_id"), sessionKey}));
    EXPECT_EQ(test::await(store->getValue(QStringLiteral("my_user_id"))), QString::number(other));
    runOnce();
    EXPECT_TRUE(server.pushedMutations().empty());
    EXPECT_FALSE(server.row("task", "a"));
}

TEST_F(KeptChangesTest, NoRunWhileTheStoreBelongsToNoSignedInAccount)
{
    queueTask(QStringLiteral("a"));
    bool owns = false;
    // Captured by reference, so changing owns later changes the answer for the next run without
    // setting the function again.
    service->ownsStore = [&] { return owns; };
    runOnce();
    // The refusal comes before any request, and the queued task waits: the same change is pushed
    // once owns is true.
    EXPECT_EQ(server.totalRequestCount(), 0);
    EXPECT_EQ(service->state(), sync::SyncState::idle);
    owns = true;
    runOnce();
    EXPECT_EQ(pushedIds(), std::vector<std::string>{"a"});
}

} // namespace
