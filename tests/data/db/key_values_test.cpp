/*
 * Checks reads and writes of single keys and the list of open stickies, which the store keeps as
 * one text under the key open_stickies. The stickies tests compare the parsed list with the stored
 * text, and count tablesChanged signals to see whether a call wrote anything.
 */
#include "expected_schema.h"
#include "temp_store.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

// Ordering by key makes the result independent of the order of the writes.
std::vector<std::pair<QString, QString>> rows(test::TempStore& store)
{
    return store.sync([](sql::Connection& db) {
        std::vector<std::pair<QString, QString>> result;
        for (const db::KeyValue& kv : sql::select<db::KeyValuesTable>(db, "ORDER BY key"))
            result.emplace_back(kv.key, kv.value);
        return result;
    });
}

} // namespace

TEST(KeyValues, AbsentKeyIsNoneEmptyTextIsAValueAndASecondWriteReplacesTheFirst)
{
    test::TempStore store;
    EXPECT_EQ(test::await(store->getValue("locale")), std::nullopt);
    test::await(store->setValue("locale", ""));
    EXPECT_EQ(test::await(store->getValue("locale")), QString(""));

    test::await(store->setValue("theme_mode", "dark"));
    test::await(store->setValue("theme_mode", "light"));
    EXPECT_EQ(rows(store),
              (std::vector<std::pair<QString, QString>>{{"locale", ""}, {"theme_mode", "light"}}));

    // Keys and values are bound, never pasted into the statement.
    const QString hostile = QStringLiteral("x'); DROP TABLE key_values; --");
    test::await(store->setValue(hostile, hostile));
    EXPECT_EQ(test::await(store->getValue(hostile)), hostile);
}

TEST(OpenStickies, AreKeptInOpeningOrderJoinedByLineFeeds)
{
    test::TempStore store;
    QSignalSpy writes(&store.db(), &sql::Database::tablesChanged);
    auto stored = [&] { return test::await(store->getValue("open_stickies")); };
    auto stickies = [&] { return test::await(store->openStickies()); };

    EXPECT_EQ(stickies(), QStringList());
    test::await(store->addOpenSticky("main"));
    EXPECT_EQ(stored(), "main");

    // Signals from the earlier addition must arrive before the count is taken, or they would pass
    // for a new write.
    test::drainEvents();
    const int writesBefore = writes.count();
    test::await(store->addOpenSticky("main"));
    test::drainEvents();
    EXPECT_EQ(writes.count(), writesBefore) << "adding a key that is there writes nothing";

    test::await(store->addOpenSticky("list:42"));
    EXPECT_EQ(stored(), "main\nlist:42");
    EXPECT_EQ(stickies(), (QStringList{"main", "list:42"}));
    test::await(store->addOpenSticky("Main"));
    EXPECT_EQ(stickies(), (QStringList{"main", "list:42", "Main"})) << "keys compare case-sensitively";

    test::await(store->removeOpenSticky("Main"));
    test::await(store->removeOpenSticky("main"));
    EXPECT_EQ(stored(), "list:42");
    test::drainEvents();
    const int writesBeforeRemoval = writes.count();
    test::await(store->removeOpenSticky("note:7"));
    test::drainEvents();
    EXPECT_EQ(writes.count(), writesBeforeRemoval + 1) << "removing an absent key still rewrites the list";
    EXPECT_EQ(stored(), "list:42");

    test::await(store->removeOpenSticky("list:42"));
    // Removing the last key leaves the entry in place with an empty text, which must read as no
    // stickies and not as one empty key.
    EXPECT_EQ(stored(), QString(""));
    EXPECT_EQ(stickies(), QStringList());
}

TEST(OpenStickies, EmptyLinesAndATrailingLineFeedAreIgnored)
{
    test::TempStore store;
    // Splitting at line feeds gives an empty piece in the middle of the first text and at the end
    // of the second; both must be dropped.
    for (const QString& value : {QStringLiteral("main\n\nnote:1"), QStringLiteral("main\nnote:1\n")}) {
        test::await(store->setValue("open_stickies", value));
        EXPECT_EQ(test::await(store->openStickies()), (QStringList{"main", "note:1"}));
    }
}
