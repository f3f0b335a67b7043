#include "platform/json.h"

#include <QByteArray>

namespace tavrik {

std::optional<Json> parseJson(const QByteArray& bytes)
{
    Json value = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> parseJson(const QString& text)
{
    return parseJson(text.toUtf8());
}

} // namespace tavrik
