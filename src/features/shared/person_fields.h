#pragma once

#include "platform/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tavrik::ui {

// The text under a key of a server map; none when the key is absent, null or not a text.
std::optional<QString> optionalText(const Json& map, const char* key);
// The map under a key of a server map; an empty map when absent or not a map.
Json mapAt(const Json& map, const char* key);
// The texts under a key of a server map; entries that are not texts are skipped.
QStringList textList(const Json& map, const char* key);
// The integer under a key of a server map, or the fallback when absent or not a number.
qint64 integerAt(const Json& map, const char* key, qint64 fallback);
// The letter of a person's avatar: the first character of the name upper-cased, "?" without a name.
QString avatarInitial(const QString& name);

} // namespace tavrik::ui
