#pragma once

#include <QString>

namespace tavrik {

// Lower-case text without braces, the form ids take in the store and on the wire.
QString newUuidV4();

// RFC 4122 name-based id (SHA-1). The namespace is another row's id read as a UUID and the name
// is taken one byte per character, so every device derives the same id from the same row.
QString uuidV5(const QString& namespaceId, const QString& name);

} // namespace tavrik
