// A window that syncs without pause until it is killed: the child process of the kill tests. It takes
// the store file and the server's origin as arguments, and the token pair on its input, one per line.
// Given a third argument, it also queues a change every few milliseconds, with ids made of that
// prefix and a number, and prints "queued <id>" once the change is committed.
#include "memory_secure_store.h"
#include "sync_test_data.h"

#include "data/api/api_client.h"
#include "data/sync/sync_service.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

using namespace tavrik;

namespace {

void syncForever(sync::SyncService& service)
{
    service.sync().then(
        &service, [&service] { QTimer::singleShot(0, &service, [&service] { syncForever(service); }); });
}

void writeForever(db::AppDatabase& store, const QString& prefix, int number)
{
    const QString id = prefix + QString::number(number);
    store
        .run([id](sql::Connection& c) {
            test::enqueue(
                c, test::mutation("task", id, "upsert", QStringLiteral(R"({"list":"inbox","title":"w"})")));
        })
        .then(&store, [&store, prefix, id, number] {
            std::printf("queued %s\n", qPrintable(id));
            std::fflush(stdout);
            QTimer::singleShot(2, &store,
                               [&store, prefix, number] { writeForever(store, prefix, number + 1); });
        });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    std::string access;
    std::string refresh;
    std::getline(std::cin, access);
    std::getline(std::cin, refresh);

    test::MemorySecureStore secrets;
    secrets.set(QStringLiteral("access"), QString::fromStdString(access));
    secrets.set(QStringLiteral("refresh"), QString::fromStdString(refresh));
    api::ApiClient client({.serverUrl = QString::fromLocal8Bit(argv[2]), .secureStore = &secrets});
    db::AppDatabase store(QString::fromLocal8Bit(argv[1]));
    sync::SyncService service(store, client);

    client.loadTokens().then(&service, [&] {
        std::printf("started\n");
        std::fflush(stdout);
        syncForever(service);
        if (argc == 4)
            writeForever(store, QString::fromLocal8Bit(argv[3]), 1);
    });
    return app.exec();
}
