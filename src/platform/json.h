#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tavrik {

// Key order and the difference between 3 and 3.0 are visible on the wire, so only the ordered form is used.
using Json = nlohmann::ordered_json;

inline std::string toStd(const QString& text)
{
    return text.toStdString();
}
inline QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// Compact text, the form payloads are stored and sent in.
inline QString dumpJson(const Json& value)
{
    return fromStd(value.dump());
}

// Parses untrusted text; nothing on malformed input.
std::optional<Json> parseJson(const QString& text);
std::optional<Json> parseJson(const QByteArray& bytes);

// What the server's objects hold under a key, read leniently: a missing key or a value of another type
// reads as empty text or 0.
QString textField(const Json& object, const char* key);
qint64 integerField(const Json& object, const char* key);

} // namespace tavrik

// Lets QString go straight into and out of Json values.
namespace nlohmann {
template <>
struct adl_serializer<QString> {
    static void to_json(ordered_json& j, const QString& s) { j = s.toStdString(); }
    static void from_json(const ordered_json& j, QString& s)
    {
        s = QString::fromStdString(j.get<std::string>());
    }
};
} // namespace nlohmann
