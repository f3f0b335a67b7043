#pragma once

#include "test_server/test_server.h"

#include <QString>

namespace tavrik::testserver {

// Offers an update from a folder, so that it can be tried outside the tests: "version.json" in it is
// served as the version record, and every other file in it at "/downloads/" and its name. A folder
// without "version.json" changes nothing. Returns why the folder could not be read; empty when it was.
QString offerUpdatesFrom(TestServer& server, const QString& folder);

} // namespace tavrik::testserver
