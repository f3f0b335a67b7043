#pragma once

#include "async.h"

#include "data/db/app_database.h"

#include <QTemporaryDir>

namespace tavrik::test {

// A store over a fresh file in a temporary folder, removed with the fixture.
class TempStore {
public:
    TempStore()
        : m_db(std::make_unique<db::AppDatabase>(path()))
    {
    }
    ~TempStore() { m_db->close().waitForFinished(); }

    QString path() const { return m_dir.filePath(QStringLiteral("tavrik.db")); }
    db::AppDatabase& db() { return *m_db; }
    db::AppDatabase* operator->() { return m_db.get(); }

    // Runs a job on the store's worker and waits for it.
    template <class F>
    auto sync(F&& job)
    {
        return await(m_db->run(std::forward<F>(job)));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<db::AppDatabase> m_db;
};

} // namespace tavrik::test
