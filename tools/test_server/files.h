#pragma once

#include "test_server/server_context.h"

#include <optional>
#include <string>

namespace tavrik::testserver {

// Keeps the bytes of an upload and returns the address to download them from. The address holds a
// random key, so it works without credentials, as a signed storage link would.
std::string storeFile(ServerContext& context, const std::string& id, qint64 ownerId,
                      const std::string& contentType, const std::string& bytes, const std::string& fileName);
// The bytes of the upload kept under the id; none when there is none.
std::optional<std::string> storedFile(ServerContext& context, const std::string& id);
void removeFile(ServerContext& context, const std::string& id);

// The extension of a file name with its dot (".m4a"), or nothing when it has none or an odd one.
std::string extensionOf(const std::string& fileName);

} // namespace tavrik::testserver
