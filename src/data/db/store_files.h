#pragma once

#include <QString>

namespace tavrik::db {

// The store's folder: made for its owner alone (0700) when missing. One that exists keeps its mode; it
// must be a real folder of the user's own that no other user can write in, or the store is not opened
// there. Others may list it: the files inside keep their contents to themselves. Throws sql::Error.
void prepareStoreFolder(const QString& folder);
// Creates the database file for its owner alone (0600) when it is missing, so that SQLite's -wal and
// -shm files, which take the database's mode, are made private too; tightens every one of them that
// already exists, never through a link.
void preparePrivateFiles(const QString& databasePath);

} // namespace tavrik::db
