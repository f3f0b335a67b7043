/*
 * Exercises the providers that hand state, services, live queries and futures to the interface.
 * The stream tests run real queries over a temporary store: they write a key, wait until the
 * provider has caught up, then look at its value or count its change signals. Since those answers
 * arrive later, the tests check the loading state straight after making or rebuilding a provider,
 * before waiting lets events run.
 */
#include "core/providers/future_provider.h"
#include "core/providers/provider.h"

#include "async.h"
#include "temp_store.h"

#include <gtest/gtest.h>

#include <QPromise>
#include <QSignalSpy>

namespace tavrik::ui {
namespace {

// A live query on one key of "key_values". A missing key gives an empty string rather than no
// data, so a provider over it still finishes loading.
std::unique_ptr<sql::LiveQuery<QString>> valueQuery(db::AppDatabase& store, const QString& key)
{
    // The key is captured by copy, as the query runs again long after this call has returned.
    return store.watch<QString>({QStringLiteral("key_values")}, [key](sql::Connection& connection) {
        return db::AppDatabase::getValue(connection, key).value_or(QString());
    });
}

TEST(Providers, StateProviderSignalsRealChangesOnly)
{
    StateProvider<bool> flag(false);
    QSignalSpy changed(&flag, &ProviderNotifier::changed);
    // Setting the value it already has must stay silent; the count moves from 0 to 1 only with the
    // real change below.
    flag.set(false);
    EXPECT_EQ(changed.count(), 0);
    flag.set(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(flag.value());
}

TEST(Providers, ServiceIsMadeOnFirstReadAndReleasedOnce)
{
    int made = 0;
    int released = 0;
    {
        ServiceProvider<QString> service(
            [&] {
                ++made;
                return std::make_unique<QString>(QStringLiteral("client"));
            },
            [&](QString&) { ++released; });
        EXPECT_FALSE(service.isMade());
        EXPECT_EQ(made, 0);
        // Two reads must give the same object; the count of 1 below shows that the second read
        // made nothing.
        EXPECT_EQ(&service.read(), &service.read());
        EXPECT_EQ(made, 1);
    }
    // The provider ended with the block above, and its release callback ran once although it was
    // read twice.
    EXPECT_EQ(released, 1);
}

TEST(Providers, StreamProviderLoadsThenReEmitsOnEveryChangeOfItsTables)
{
    test::TempStore store;
    StreamProvider<QString> provider([&] { return valueQuery(store.db(), QStringLiteral("space")); });
    QSignalSpy changed(&provider, &ProviderNotifier::changed);
    EXPECT_TRUE(provider.value().loading);
    ASSERT_TRUE(test::waitUntil([&] { return provider.value().hasData(); }));
    EXPECT_EQ(*provider.value().data, u"");

    test::await(store->setValue(QStringLiteral("space"), QStringLiteral("work")));
    ASSERT_TRUE(test::waitUntil([&] { return provider.value().data == u"work"; }));
    // The value stays "work" through notifyChanged, so only a rising signal count can show that
    // the query ran again.
    const int before = changed.count();
    store->notifyChanged();
    ASSERT_TRUE(test::waitUntil([&] { return changed.count() > before; }));
}

TEST(Providers, RebuiltStreamSwitchesToTheNewQuery)
{
    test::TempStore store;
    test::await(store->setValue(QStringLiteral("work"), QStringLiteral("W")));
    test::await(store->setValue(QStringLiteral("personal"), QStringLiteral("P")));
    QString space = QStringLiteral("work");
    StreamProvider<QString> provider([&] { return valueQuery(store.db(), space); });
    ASSERT_TRUE(test::waitUntil([&] { return provider.value().data == u"W"; }));
    // The factory captures this variable by reference but does not watch it: the new key takes
    // effect only when rebuild() calls the factory again.
    space = QStringLiteral("personal");
    provider.rebuild();
    EXPECT_TRUE(provider.value().loading);
    EXPECT_EQ(*provider.value().data, u"W") << "the old rows stay while the new query runs";
    ASSERT_TRUE(test::waitUntil([&] { return provider.value().data == u"P"; }));
}

TEST(Providers, FamilyKeepsOneMemberPerId)
{
    test::TempStore store;
    ProviderFamily<QString> family([&](const QString& id) { return valueQuery(store.db(), id); });
    EXPECT_EQ(&family(QStringLiteral("a")), &family(QStringLiteral("a")));
    EXPECT_NE(&family(QStringLiteral("a")), &family(QStringLiteral("b")));
    // Four calls with two different ids leave two members.
    EXPECT_EQ(family.size(), 2u);
}

TEST(Providers, FailingQueryYieldsAnError)
{
    test::TempStore store;
    StreamProvider<QString> provider([&] {
        // The exception is thrown while the query runs, not while the provider is made, and its
        // text must come back as the provider's error.
        return store->watch<QString>({QStringLiteral("key_values")}, [](sql::Connection&) -> QString {
            throw std::runtime_error("broken row");
        });
    });
    ASSERT_TRUE(test::waitUntil([&] { return provider.value().hasError(); }));
    EXPECT_EQ(*provider.value().error, u"broken row");
}

TEST(Providers, WhenReadyWaitsForTheFirstValueOfAStreamThenAnswersAtOnce)
{
    test::TempStore store;
    test::await(store->setValue(QStringLiteral("space"), QStringLiteral("work")));
    StreamProvider<QString> provider([&] { return valueQuery(store.db(), QStringLiteral("space")); });
    QObject context;
    QStringList seen;
    // The callback reads the data without checking it, which holds here because the query does not
    // fail.
    provider.whenReady(&context, [&](const AsyncValue<QString>& value) { seen << *value.data; });
    EXPECT_TRUE(seen.isEmpty()) << "nothing is handed over while the query has not answered";
    ASSERT_TRUE(test::waitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen, QStringList{"work"});

    test::await(store->setValue(QStringLiteral("space"), QStringLiteral("personal")));
    ASSERT_TRUE(test::waitUntil([&] { return provider.value().data == u"personal"; }));
    EXPECT_EQ(seen, QStringList{"work"}) << "a waiter is told once";
    // This second waiter registers after loading, so it is called inside whenReady itself and the
    // list grows without any waiting.
    provider.whenReady(&context, [&](const AsyncValue<QString>& value) { seen << *value.data; });
    EXPECT_EQ(seen, (QStringList{"work", "personal"})) << "a loaded provider answers at once";
}

TEST(Providers, WhenReadyHandsOverAnErrorAndSkipsAGoneContext)
{
    // The promise stays in the test's hands, so both waiters are registered before the fetch gives
    // its answer.
    QPromise<int> fetch;
    FutureProvider<int> provider([&] { return fetch.future(); });
    std::optional<QString> error;
    bool lateCalled = false;
    QObject context;
    provider.whenReady(&context, [&](const AsyncValue<int>& value) { error = value.error; });
    {
        // This context is destroyed at the end of the block, before the fetch fails, so its
        // callback must be dropped.
        QObject gone;
        provider.whenReady(&gone, [&](const AsyncValue<int>&) { lateCalled = true; });
    }
    fetch.start();
    fetch.setException(std::make_exception_ptr(std::runtime_error("offline")));
    fetch.finish();
    ASSERT_TRUE(test::waitUntil([&] { return error.has_value(); }));
    EXPECT_EQ(*error, u"offline");
    // Looked at only after the other waiter has been told; any earlier, false would prove little.
    EXPECT_FALSE(lateCalled);
}

} // namespace
} // namespace tavrik::ui
