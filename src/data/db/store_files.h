#pragma once

#include <QString>

namespace tavrik::db {

// The store holds everything the user wrote: its folder is for its owner alone (0700) and so are its
// files (0600: the database and its -wal and -shm files).
// Creates the folder so, or tightens it when it exists.
void preparePrivateFolder(const QString& folder);
// Creates the database file so when it is missing, so that SQLite's -wal and -shm files, which take
// the database's mode, are made private too; tightens every one of them that already exists.
void preparePrivateFiles(const QString& databasePath);

} // namespace tavrik::db
