/*
 * Joins a signed-in client, a local test server and a temporary database to one upload queue, so a
 * test can add a recording, flush it and inspect both ends. Helpers that call asynchronous code
 * block on it through await, so tests read as plain sequences. The queue is a single JSON text
 * under one storage key, and tests read or replace that text directly, past the class under test.
 */
#pragma once

#include "async.h"
#include "fake_timers.h"
#include "server_session.h"
#include "temp_store.h"

#include "data/media/pending_uploads.h"
#include "data/repository/repository.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A signed-in user's window over the local test server, with recordings in a temporary folder.
class PendingUploadsOverHttp : public testing::Test {
protected:
    using PendingUploads = tavrik::media::PendingUploads;

    PendingUploadsOverHttp()
    {
        repository = std::make_unique<tavrik::repo::Repository>(store.db());
        uploads = std::make_unique<PendingUploads>(store.db(), *client, *repository);
        inboxId = tavrik::test::await(repository->createList(QStringLiteral("Inbox"))).id;
    }
    // The queue goes first, while the repository, client and database it was built on still exist.
    ~PendingUploadsOverHttp() override { uploads.reset(); }

    QString recording(const QString& name)
    {
        const QString path = recordings.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Must not be empty: the server refuses empty files.
        file.write("RIFF voice bytes of " + name.toUtf8());
        return path;
    }

    tavrik::db::Task voiceTask(const QString& title = QString::fromLatin1(PendingUploads::placeholderTitle))
    {
        return tavrik::test::await(repository->createTask(inboxId, title, {.type = QStringLiteral("voice")}));
    }
    // Dereferences the lookup, so the id must exist; a deleted task's row is still found.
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
    // Replaces only an absent value with an empty array; empty stored text reaches the parser as
    // it is.
    tavrik::Json queue() { return tavrik::Json::parse(storedQueue().value_or("[]").toStdString()); }
    QStringList queuedPaths()
    {
        QStringList paths;
        for (const tavrik::Json& entry : queue())
            paths << QString::fromStdString(entry["path"].get<std::string>());
        return paths;
    }

    int flush() { return tavrik::test::await(uploads->flush()); }
    // A running total that includes refused uploads.
    int uploadRequests() const { return server.requestCount("/media/"); }

    tavrik::test::FakeTimerFactory timers;
    tavrik::test::ServerSession session{&timers};
    // An alias into session, as client is, so session must be declared before both.
    tavrik::testserver::TestServer& server = session.server;
    std::unique_ptr<tavrik::api::ApiClient>& client = session.client;
    tavrik::test::TempStore store;
    QTemporaryDir recordings;
    std::unique_ptr<tavrik::repo::Repository> repository;
    std::unique_ptr<PendingUploads> uploads;
    QString inboxId;
};
