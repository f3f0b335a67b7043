#pragma once

namespace tavrik::sql {
class Connection;
}

namespace tavrik::db {

// The store's own settings of a connection, before its schema is opened: the same for the application
// and for anything that measures it.
void applyStorePragmas(sql::Connection& connection);

} // namespace tavrik::db
