/*
 * Parses JSON text without throwing on malformed input, and reads single fields with a default in
 * place of an error.
 */
#include "platform/json.h"

#include <QByteArray>

namespace tavrik {

std::optional<Json> parseJson(const QByteArray& bytes)
{
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    Json value = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> parseJson(const QString& text)
{
    return parseJson(text.toUtf8());
}

QString textField(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? fromStd(found->get<std::string>()) : QString();
}

qint64 integerField(const Json& object, const char* key)
{
    if (!object.is_object())
        return 0;
    const auto found = object.find(key);
    // is_number() admits floating values too, and the conversion cuts them towards zero: 3.7 reads
    // as 3.
    return found != object.end() && found->is_number() ? found->get<qint64>() : 0;
}

} // namespace tavrik
