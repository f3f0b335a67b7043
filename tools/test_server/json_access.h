#pragma once

#include "platform/json.h"

#include <string>

namespace tavrik::testserver {

// The text at the key, or the fallback when it is absent or not text.
inline std::string stringAt(const Json& object, const char* key, const std::string& fallback = {})
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

inline bool hasString(const Json& object, const char* key)
{
    return object.is_object() && object.contains(key) && object[key].is_string();
}

} // namespace tavrik::testserver
