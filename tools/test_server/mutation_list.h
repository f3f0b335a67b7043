#pragma once

#include "platform/json.h"

#include <string>
#include <string_view>

namespace tavrik::testserver {

// The "mutations" list of a push body, read one change at a time: a push of thousands of changes then
// never holds them all as JSON values at once, which costs more in allocations than applying them.
class MutationList {
public:
    // Refuses the body as reading it whole would: 400 for text that is not a JSON object, a field error
    // when "mutations" is absent or not a list.
    explicit MutationList(const std::string& body);

    // Calls `onChange` with each element of the list, in order.
    template <class F>
    void forEach(F&& onChange) const
    {
        for (const char* at = first(); at != nullptr; at = next(at))
            onChange(Json::parse(at, endOfValue(at)));
    }

private:
    const char* first() const;
    const char* next(const char* element) const;
    const char* endOfValue(const char* at) const;

    std::string_view m_list;
};

} // namespace tavrik::testserver
