/*
 * Gives share screen tests a signed-in set of services and a controller whose ways out are
 * recorded instead of carried out. The constructor starts the server, signs a user in, builds the
 * services and creates the two lists, in that order, since each step needs the one before. A test
 * then makes a controller from a payload, makes its choice and reads the outcome back through the
 * repository helpers. Teardown runs the other way round: pending events first, then the services,
 * then the server.
 */
#pragma once

#include "signed_in_overrides.h"
#include "async.h"
#include "fake_clock.h"
#include "fake_timers.h"
#include "memory_secure_store.h"
#include "providers.h"
#include "test_server/test_server.h"

#include "data/repository/repository_support.h"
#include "features/share_intake/share_intake_controller.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavrik::test {

// A signed-in window's container over the local test server on a virtual clock, with a main list and
// one other list, and the steps the share screen takes to leave or to open the voice sheet recorded.
class ShareIntakeFixture : public ::testing::Test {
protected:
    ShareIntakeFixture()
    {
        server.start();
        user = server.createSignedInUser("ana@example.org");
        ProviderOverrides overrides =
            test::signedInOverrides(server, user, secureStore, store.filePath(QStringLiteral("tavrik.db")));
        // The services get plain pointers to the fixture's timers and clock, so both must outlive
        // them.
        overrides.timers = &timers;
        overrides.clock = &clock;
        overrides.mediaFolder = store.filePath(QStringLiteral("media"));
        // Pins the language to English, because tests compare messages word for word.
        overrides.preferredLanguages = [] { return QStringList{QStringLiteral("en")}; };
        appServices = std::make_unique<Providers>(overrides);
        await(appServices->apiClientProvider.read().loadTokens());
        appServices->loggedInProvider.set(true);
        mainList = await(repository().createList(QStringLiteral("Inbox")));
        // The flag is set on the fixture's copy and then written back, so that the copy and the
        // stored list agree on it.
        mainList.isMain = true;
        await(repository().updateList(mainList));
        errands = await(repository().createList(QStringLiteral("Errands")));
    }
    ~ShareIntakeFixture() override
    {
        drainEvents();
        // A sign-in change replaces the router later; the one replaced reads the container until it goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The services go before the server stops, so that no client is left without its server.
        appServices.reset();
        server.stop();
    }

    repo::Repository& repository() { return appServices->repositoryProvider.read(); }

    // The hooks capture the fixture, so a controller must not be used after the fixture is gone.
    ui::ShareIntakeController::Hooks recordingHooks()
    {
        return {
            .openAudioImport =
                [this](const ui::AudioImport& import, std::function<void()> closed) {
                    audioImports.push_back(import);
                    // Keeps the newest callback only. Until a sheet has been opened it is empty,
                    // and calling it would throw.
                    closeAudioSheet = std::move(closed);
                },
            .leave = [this](const std::optional<QString>& next) { leaves.push_back(next); },
        };
    }
    std::unique_ptr<ui::ShareIntakeController> controllerFor(ui::SharePayload payload)
    {
        return std::make_unique<ui::ShareIntakeController>(*appServices, std::move(payload),
                                                           recordingHooks());
    }

    // A file of the test's own; a sized file is sparse, so a large one costs nothing.
    QString file(const QString& name, const QByteArray& bytes = "x", qint64 size = -1)
    {
        const QString path = store.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        if (size >= 0)
            out.resize(size);
        return path;
    }
    QString png(const QString& name)
    {
        return file(name,
                    QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
                                        "0000000d49444154789c6360f8cfc0f01f0005000200d2c2e6a00000000049454e"
                                        "44ae426082"));
    }
    // Deleted tasks are left out, so an empty result means that no live task is in the list.
    std::vector<db::Task> tasksIn(const QString& listId)
    {
        std::vector<db::Task> found;
        for (const db::Task& task : await(repository().allTasks()))
            if (task.listId == listId && !task.deletedAt)
                found.push_back(task);
        return found;
    }
    std::optional<db::Note> note(const QString& id)
    {
        // The value is an optional inside an optional: the outer one is empty until the query has
        // answered, the inner one when there is no such note. Both come back as nothing, so a wait
        // that ran out looks the same as a missing note.
        auto query = repository().watchNote(id);
        waitUntil([&] { return query->value().has_value(); });
        return query->value().value_or(std::nullopt);
    }
    std::optional<db::MediaItem> media(const QString& id)
    {
        auto query = repository().watchMedia(id);
        waitUntil([&] { return query->value().has_value(); });
        return query->value().value_or(std::nullopt);
    }
    // Taken from the virtual clock, so it does not depend on the day the tests run.
    QDateTime today() const { return repo::dateOnly(clock.now()); }

    QTemporaryDir store;
    testserver::TestServer server;
    testserver::SignedInUser user;
    MemorySecureStore secureStore;
    FakeTimerFactory timers;
    // The seconds are not zero, so a title that failed to drop them would be noticed.
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 5, 42))};
    // Declared after the store, server, timers and clock it uses, as members are destroyed in
    // reverse order.
    std::unique_ptr<Providers> appServices;
    db::TaskList mainList;
    db::TaskList errands;
    std::vector<std::optional<QString>> leaves;
    std::vector<ui::AudioImport> audioImports;
    std::function<void()> closeAudioSheet;
};

} // namespace tavrik::test
