#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace tavrik::testserver {

// Where the server keeps its data between runs: "tavrik-test-server/server.db" in the user's data
// folder ($XDG_DATA_HOME when it is an absolute path, else ~/.local/share). Empty when neither is known.
QString
defaultDatabasePath(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Makes the folder of a database file, readable by its owner only when it is new. False when it cannot.
bool prepareDatabaseFolder(const QString& path);

// Deletes a database file with its journal files, so that the next start has no accounts and no data.
// False when one of them exists and cannot be deleted.
bool removeDatabase(const QString& path);

} // namespace tavrik::testserver
