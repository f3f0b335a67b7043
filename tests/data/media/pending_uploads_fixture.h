#pragma once

#include "async.h"
#include "fake_timers.h"
#include "memory_secure_store.h"
#include "temp_store.h"

#include "data/api/api_client.h"
#include "data/media/pending_uploads.h"
#include "data/repository/repository.h"
#include "test_server/test_server.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A signed-in user's window over the local test server, with recordings in a temporary folder.
class PendingUploadsOverHttp : public testing::Test {
protected:
    using PendingUploads = tavrik::media::PendingUploads;

    PendingUploadsOverHttp()
    {
        server.start();
        user = server.createSignedInUser("ann@example.org", "Ann");
        secrets.set(QStringLiteral("access"), QString::fromStdString(user.tokens.access));
        secrets.set(QStringLiteral("refresh"), QString::fromStdString(user.tokens.refresh));
        client = std::make_unique<tavrik::api::ApiClient>(
            tavrik::api::ApiClient::Options{.serverUrl = QString::fromStdString(server.origin()),
                                            .secureStore = &secrets,
                                            .timers = &timers});
        tavrik::test::await(client->loadTokens());
        repository = std::make_unique<tavrik::repo::Repository>(store.db());
        uploads = std::make_unique<PendingUploads>(store.db(), *client, *repository);
        inboxId = tavrik::test::await(repository->createList(QStringLiteral("Inbox"))).id;
    }
    ~PendingUploadsOverHttp() override
    {
        uploads.reset();
        // Closing the client's connections first spares the server waiting out their keep-alive.
        client.reset();
        tavrik::test::drainEvents();
        server.stop();
    }

    QString recording(const QString& name)
    {
        const QString path = recordings.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF voice bytes of " + name.toUtf8());
        return path;
    }

    tavrik::db::Task voiceTask(const QString& title = QString::fromLatin1(PendingUploads::placeholderTitle))
    {
        return tavrik::test::await(repository->createTask(inboxId, title, {.type = QStringLiteral("voice")}));
    }
    tavrik::db::Task task(const QString& id) { return *tavrik::test::await(repository->getTask(id)); }

    std::optional<QString> storedQueue()
    {
        return tavrik::test::await(store->getValue(QString::fromLatin1(PendingUploads::storageKey)));
    }
    void storeQueue(const tavrik::Json& entries)
    {
        tavrik::test::await(
            store->setValue(QString::fromLatin1(PendingUploads::storageKey), tavrik::dumpJson(entries)));
    }
    tavrik::Json queue() { return tavrik::Json::parse(storedQueue().value_or("[]").toStdString()); }
    QStringList queuedPaths()
    {
        QStringList paths;
        for (const tavrik::Json& entry : queue())
            paths << QString::fromStdString(entry["path"].get<std::string>());
        return paths;
    }

    int flush() { return tavrik::test::await(uploads->flush()); }
    int uploadRequests() const { return server.requestCount("/media/"); }

    tavrik::testserver::TestServer server;
    tavrik::testserver::SignedInUser user;
    tavrik::test::MemorySecureStore secrets;
    tavrik::test::FakeTimerFactory timers;
    tavrik::test::TempStore store;
    QTemporaryDir recordings;
    std::unique_ptr<tavrik::api::ApiClient> client;
    std::unique_ptr<tavrik::repo::Repository> repository;
    std::unique_ptr<PendingUploads> uploads;
    QString inboxId;
};
