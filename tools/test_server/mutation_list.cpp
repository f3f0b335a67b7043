/*
 * Finds the "mutations" list inside a request body without building the body as one JSON value.
 * The constructor validates the whole text, then walks the top-level keys and keeps a view of the
 * list. first(), next() and endOfValue() later step through that view, so each element can be
 * parsed alone.
 */
#include "test_server/mutation_list.h"

#include "test_server/http_call.h"

namespace tavrik::testserver {

namespace {

// The scanning below relies on text that the JSON parser has already accepted.
const char* skipSpace(const char* at, const char* end)
{
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r'))
        ++at;
    return at;
}

// Expects the opening quote at `at` and returns the place after the closing one. A backslash skips
// the character after it, so the inner quote in "a\"b" does not end the string.
const char* skipString(const char* at, const char* end)
{
    for (++at; at < end; ++at) {
        if (*at == '\\')
            ++at;
        else if (*at == '"')
            return at + 1;
    }
    return end;
}

// Brackets are counted up to the matching one: [1,{"a":2}] takes the depth through 1, 2, 1, 0.
// Strings are skipped whole, so a bracket inside text does not count.
const char* skipValue(const char* at, const char* end)
{
    if (*at == '"')
        return skipString(at, end);
    if (*at == '{' || *at == '[') {
        int depth = 0;
        while (at < end) {
            const char c = *at;
            if (c == '"') {
                at = skipString(at, end);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return at + 1;
            ++at;
        }
        return end;
    }
    while (at < end && *at != ',' && *at != '}' && *at != ']' && *at != ' ' && *at != '\t' && *at != '\n' &&
           *at != '\r')
        ++at;
    return at;
}

} // namespace

MutationList::MutationList(const std::string& body)
{
    if (!Json::accept(body))
        throw badRequest("JSON parse error.");
    const char* const end = body.data() + body.size();
    const char* at = skipSpace(body.data(), end);
    if (*at != '{')
        throw badRequest("Expected a JSON object.");
    bool found = false;
    at = skipSpace(at + 1, end);
    while (*at == '"') {
        const char* const keyEnd = skipString(at, end);
        // The key is parsed rather than compared as raw text, so one written with escapes is
        // recognised too.
        const bool isMutations = Json::parse(at, keyEnd) == "mutations";
        const char* const value = skipSpace(skipSpace(keyEnd, end) + 1, end);
        const char* const valueEnd = skipValue(value, end);
        // A repeated key counts with its last value, as when the body is read whole.
        if (isMutations) {
            found = true;
            // A view into the caller's body, not a copy: the body must outlive this object and
            // stay unchanged.
            m_list = std::string_view(value, size_t(valueEnd - value));
        }
        at = skipSpace(valueEnd, end);
        if (*at == ',')
            at = skipSpace(at + 1, end);
    }
    // `found` is tested first because front() on an empty view is undefined.
    if (!found || m_list.front() != '[')
        throw fieldError("mutations", "Expected a list of items.");
}

const char* MutationList::first() const
{
    const char* const at = skipSpace(m_list.data() + 1, m_list.data() + m_list.size());
    return *at == ']' ? nullptr : at;
}

// After a value comes either a comma or the closing bracket, and the latter ends the loop in
// forEach.
const char* MutationList::next(const char* element) const
{
    const char* const end = m_list.data() + m_list.size();
    const char* at = skipSpace(endOfValue(element), end);
    if (*at != ',')
        return nullptr;
    return skipSpace(at + 1, end);
}

const char* MutationList::endOfValue(const char* at) const
{
    return skipValue(at, m_list.data() + m_list.size());
}

} // namespace tavrik::testserver
