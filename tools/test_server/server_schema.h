#pragma once

#include "platform/sql/connection.h"

#include <string>

namespace tavrik::testserver {

void createSchema(sql::Connection& db);

// The sequence number that the next accepted change gets; every change of any user advances it.
qint64 nextSeq(sql::Connection& db);
qint64 currentSeq(sql::Connection& db);
// Records that numbers up to `seq` are taken, for a caller that hands out a run of them itself.
void setCurrentSeq(sql::Connection& db, qint64 seq);

// The key that signs the identity provider's ID tokens; made once and kept with the data.
std::string signingKey(sql::Connection& db);

} // namespace tavrik::testserver
