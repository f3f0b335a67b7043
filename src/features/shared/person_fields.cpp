/*
 * Reads fields from JSON whose shape is not guaranteed. Each reader checks the container and the
 * value's type before converting, so a missing key and a value of the wrong type give the same
 * fallback.
 */
#include "features/shared/person_fields.h"

namespace tavrik::ui {

std::optional<QString> optionalText(const Json& map, const char* key)
{
    if (!map.is_object())
        return std::nullopt;
    const auto found = map.find(key);
    if (found == map.end() || !found->is_string())
        return std::nullopt;
    return fromStd(found->get<std::string>());
}

// Returns a copy, so changing the result does not change the source. The empty object allows
// nested lookups to be chained without checks.
Json mapAt(const Json& map, const char* key)
{
    if (!map.is_object())
        return Json::object();
    const auto found = map.find(key);
    return found != map.end() && found->is_object() ? *found : Json::object();
}

QStringList textList(const Json& map, const char* key)
{
    QStringList texts;
    if (!map.is_object())
        return texts;
    const auto found = map.find(key);
    if (found == map.end() || !found->is_array())
        return texts;
    for (const Json& entry : *found) {
        // Other entries are skipped, so ["a", 3, "b"] gives two texts and positions may shift.
        if (entry.is_string())
            texts << fromStd(entry.get<std::string>());
    }
    return texts;
}

qint64 integerAt(const Json& map, const char* key, qint64 fallback)
{
    if (!map.is_object())
        return fallback;
    const auto found = map.find(key);
    if (found == map.end() || !found->is_number())
        return fallback;
    // Fractions are cut towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    return found->is_number_integer() ? found->get<qint64>() : qint64(found->get<double>());
}

QString avatarInitial(const QString& name)
{
    // A surrogate pair is one character to the reader.
    if (name.isEmpty())
        return QStringLiteral("?");
    // Taking one code unit of an emoji would leave half a pair, which cannot be displayed.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

} // namespace tavrik::ui
