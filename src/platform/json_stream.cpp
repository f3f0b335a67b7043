/*
 * Reads JSON from a device through one buffer, so that a long text need not be in memory at once.
 * A caller walks containers with enterObject() and nextKey(), or enterArray() and nextElement(),
 * and must consume each value with read(), skip() or by entering it before asking for the next
 * one; finish() then checks that nothing follows. read() and skip() share value(), which checks
 * the same grammar whether or not it builds a result. Malformed text and failed reads end in a
 * MalformedJson.
 */
#include "platform/json_stream.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavrik {
namespace {

constexpr qsizetype streamPieceBytes = 64 * 1024;
// Deeper values are not built: writing one out again recurses once for each level.
constexpr size_t maxBuiltJsonDepth = 64;

bool isJsonSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isJsonDigit(int c)
{
    return c >= '0' && c <= '9';
}

int jsonHexValue(int c)
{
    if (isJsonDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Writes a code point as one to four UTF-8 bytes and returns their count; out needs room for four.
// 0x20AC takes the three-byte branch and gives 0xE2, 0x82, 0xAC.
size_t utf8Of(unsigned codePoint, char* out)
{
    if (codePoint < 0x80) {
        out[0] = char(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = char(0xC0 | (codePoint >> 6));
        out[1] = char(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = char(0xE0 | (codePoint >> 12));
        out[1] = char(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = char(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (codePoint >> 18));
    out[1] = char(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = char(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = char(0x80 | (codePoint & 0x3F));
    return 4;
}

// Appends to a text while it stays within its cap; past it the text is emptied and stays so.
class CappedText {
public:
    CappedText(std::string* out, size_t cap)
        : m_out(out)
        , m_cap(cap)
    {
    }

    void append(const char* bytes, size_t count)
    {
        // Without a target nothing is measured either, so fits() stays true for text that is only
        // skipped.
        if (!m_out || !m_fits)
            return;
        // A text of exactly the cap still fits: with a cap of 10, 8 bytes can take 2 more, but 3
        // more empty the text.
        if (m_out->size() + count > m_cap) {
            m_fits = false;
            m_out->clear();
            return;
        }
        m_out->append(bytes, count);
    }
    bool fits() const { return m_fits; }

private:
    std::string* m_out;
    size_t m_cap;
    bool m_fits = true;
};

} // namespace

// The value the JSON parser gives the number's text: a whole number as a signed one when negative and an
// unsigned one otherwise, as long as it fits, else as a floating one.
Json JsonStream::numberOf(const std::string& text) const
{
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars reports an error for a whole number beyond 64 bits, which then falls through to
    // the floating form: 18446744073709551615 stays exact, 18446744073709551616 becomes a double.
    if (text.find_first_of(".eE") == std::string::npos) {
        if (text.front() == '-') {
            std::int64_t whole = 0;
            if (std::from_chars(first, last, whole).ec == std::errc())
                return whole;
        } else {
            std::uint64_t whole = 0;
            if (std::from_chars(first, last, whole).ec == std::errc())
                return whole;
        }
    }
    double number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    // 1e400 is refused here rather than turned into infinity.
    if (error != std::errc() || end != last || !std::isfinite(number))
        fail("a number out of range");
    return number;
}

JsonStream::JsonStream(QIODevice& device)
    : m_device(device)
    , m_buffer(streamPieceBytes, '\0')
{
}

bool JsonStream::refill()
{
    // Call this only once the buffer is used up, as the read overwrites it. m_consumed adds up the
    // lengths of the buffers gone before.
    m_consumed += m_end;
    m_at = 0;
    m_end = 0;
    const qint64 read = m_device.read(m_buffer.data(), qint64(m_buffer.size()));
    if (read < 0)
        throw MalformedJson("the text could not be read: " + m_device.errorString().toStdString());
    m_end = qsizetype(read);
    // A read of 0 bytes counts as the end of the text, so the device must not return 0 merely
    // because its data has yet to arrive.
    return read > 0;
}

int JsonStream::peekByte()
{
    if (m_at == m_end && !refill())
        return -1;
    // A plain char may be signed, and the byte 0xFF would then read as -1, which means the end.
    return static_cast<unsigned char>(m_buffer[size_t(m_at)]);
}

int JsonStream::next()
{
    const int c = peekByte();
    if (c >= 0)
        ++m_at;
    return c;
}

int JsonStream::skipSpace()
{
    int c = peekByte();
    while (isJsonSpace(c)) {
        ++m_at;
        c = peekByte();
    }
    return c;
}

void JsonStream::expect(char c)
{
    if (skipSpace() != c)
        fail(c == ':' ? "a colon was expected" : "another character was expected");
    ++m_at;
}

void JsonStream::fail(const char* what) const
{
    throw MalformedJson("malformed JSON at byte " + std::to_string(position()) + ": " + what);
}

JsonStream::Kind JsonStream::peek()
{
    // Consumes white space but leaves the value's first byte, and goes by that byte alone: "txt"
    // passes as a literal here and fails only when it is read.
    const int c = skipSpace();
    switch (c) {
    case '{':
        return Kind::object;
    case '[':
        return Kind::array;
    case '"':
        return Kind::string;
    case 't':
    case 'f':
    case 'n':
        return Kind::literal;
    default:
        if (c == '-' || isJsonDigit(c))
            return Kind::number;
        fail("a value was expected");
    }
}

void JsonStream::enterObject()
{
    expect('{');
    m_first = true;
}

bool JsonStream::nextKey(std::string& key)
{
    int c = skipSpace();
    if (c == '}') {
        ++m_at;
        // One m_first serves all levels. Closing an inner object clears it, since the container
        // around it has now had a value. Otherwise, after the empty object in {"a":{},"b":1}, the
        // outer call would meet the comma with m_first still true and fail.
        m_first = false;
        return false;
    }
    if (!m_first) {
        if (c != ',')
            fail("a comma or the end of an object was expected");
        ++m_at;
        c = skipSpace();
    }
    m_first = false;
    // After a comma only a key will do, so a trailing comma as in {"a":1,} is refused.
    if (c != '"')
        fail("a key was expected");
    ++m_at;
    key.clear();
    // A key longer than maxKeyBytes comes back empty, though it is read and checked up to its
    // closing quote.
    string(&key, maxKeyBytes);
    expect(':');
    return true;
}

void JsonStream::enterArray()
{
    expect('[');
    m_first = true;
}

bool JsonStream::nextElement()
{
    const int c = skipSpace();
    if (c == ']') {
        ++m_at;
        m_first = false;
        return false;
    }
    if (!m_first) {
        if (c != ',')
            fail("a comma or the end of a list was expected");
        // A trailing comma is not caught here: for [1,] this returns true, and reading the element
        // then fails at the bracket.
        ++m_at;
    }
    m_first = false;
    return true;
}

void JsonStream::skip()
{
    // The cap of 0 has no effect, as it is consulted only while building.
    value(false, 0);
}

// Gives an empty binary value when the next value is too long or too deep to build. JSON text
// cannot yield a binary value, so a caller can tell this from a real one. Either way the stream
// then stands just after the value.
Json JsonStream::read(size_t maxBytes)
{
    return value(true, maxBytes);
}

void JsonStream::finish()
{
    if (skipSpace() != -1)
        fail("text follows the value");
}

// One loop over the value's tokens rather than a call for each level, so that no nesting, however
// deep, can exhaust the stack.
Json JsonStream::value(bool build, size_t maxBytes)
{
    // build may turn false on the way; wanted keeps what was asked, which at the end tells an
    // abandoned read from a skip.
    const bool wanted = build;
    const qint64 start = position();
    Json result;
    // The containers open, innermost last: whether each is an object, and the value being built.
    std::vector<std::pair<bool, Json*>> open;
    std::string key;
    std::string text;
    // Gives up building but not reading: the rest of the value is still checked and consumed. The
    // pointers in open lead into the result being replaced, so they must go with it.
    const auto abandon = [&] {
        build = false;
        result = Json();
        for (auto& container : open)
            container.second = nullptr;
    };
    const auto readKey = [&] {
        if (skipSpace() != '"')
            fail("a key was expected");
        ++m_at;
        key.clear();
        if (!string(build ? &key : nullptr, maxBytes))
            abandon();
        expect(':');
    };

    for (;;) {
        const int c = skipSpace();
        const bool isObject = c == '{';
        const bool isContainer = isObject || c == '[';
        Json scalar;
        if (isContainer) {
            ++m_at;
        } else if (c == '"') {
            ++m_at;
            // Needed for each string, also because the last one may have been moved out of text.
            text.clear();
            if (!string(build ? &text : nullptr, maxBytes))
                abandon();
            else if (build)
                scalar = std::move(text);
        } else if (c == '-' || isJsonDigit(c)) {
            text.clear();
            if (!number(build ? &text : nullptr, maxBytes))
                abandon();
            else if (build)
                scalar = numberOf(text);
        } else if (c == 't' || c == 'f' || c == 'n') {
            literal(next(), build ? &scalar : nullptr);
        } else {
            fail("a value was expected");
        }
        // open holds the containers around this one, so 64 nested levels are built and the 65th
        // abandons the value.
        if (build && isContainer && open.size() == maxBuiltJsonDepth)
            abandon();
        // Past its cap only when nested: a lone text is measured by its own length.
        if (build && !open.empty() && size_t(position() - start) > maxBytes)
            abandon();

        // Will point into the parent's storage, which may move when the parent grows. The pointers
        // kept in open stay valid because nothing is added to a parent while a container inside it
        // is open.
        Json* placed = nullptr;
        if (build) {
            Json made = !isContainer ? std::move(scalar) : isObject ? Json::object() : Json::array();
            if (open.empty()) {
                result = std::move(made);
                placed = &result;
            } else if (open.back().first) {
                // A repeated key overwrites the earlier value: {"a":1,"a":2} ends with 2 under
                // "a".
                placed = &((*open.back().second)[key] = std::move(made));
            } else {
                open.back().second->push_back(std::move(made));
                placed = &open.back().second->back();
            }
        }
        if (isContainer) {
            // Recorded even when nothing is built, with a null pointer, since the commas and
            // closing brackets below are checked against it.
            open.emplace_back(isObject, placed);
            const int first = skipSpace();
            // An empty container is closed at once and treated below like any finished value.
            // Otherwise the outer loop goes on to the first value inside, after its key in an
            // object.
            if (first != (isObject ? '}' : ']')) {
                if (isObject)
                    readKey();
                continue;
            }
            ++m_at;
            open.pop_back();
        }
        // The containers that end after this value.
        for (;;) {
            if (open.empty()) {
                if (wanted && !build)
                    return Json::binary({});
                return result;
            }
            const bool inObject = open.back().first;
            const int after = skipSpace();
            if (after == ',') {
                ++m_at;
                if (inObject)
                    readKey();
                break;
            }
            if (after != (inObject ? '}' : ']'))
                fail("a comma or the end of a container was expected");
            ++m_at;
            // The container just closed is itself a finished value of the one around it, so this
            // loop goes round again: in [[1]] both brackets are taken here after the 1.
            open.pop_back();
        }
    }
}

bool JsonStream::string(std::string* out, size_t cap)
{
    // Starts after the opening quote and consumes the closing one. A text past its cap is still
    // read and checked to its end, and only the result says that it did not fit.
    CappedText text(out, cap);
    for (;;) {
        if (m_at == m_end && !refill())
            fail("the text ends inside a string");
        // Plain characters are taken in runs.
        const char* data = m_buffer.data();
        qsizetype run = m_at;
        while (run < m_end) {
            const auto b = static_cast<unsigned char>(data[run]);
            if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80)
                break;
            ++run;
        }
        // Must come before the next refill, which overwrites the buffer; a string that spans two
        // buffers is put together from such runs.
        text.append(data + m_at, size_t(run - m_at));
        m_at = run;
        if (m_at == m_end)
            continue;
        const int c = next();
        if (c == '"')
            return text.fits();
        if (c < 0x20)
            fail("a control character in a string");
        if (c >= 0x80) {
            char bytes[4];
            bytes[0] = char(c);
            const size_t count = utf8Tail(c, bytes + 1) + 1;
            text.append(bytes, count);
            continue;
        }
        char escaped;
        switch (next()) {
        case '"':
            escaped = '"';
            break;
        case '\\':
            escaped = '\\';
            break;
        case '/':
            escaped = '/';
            break;
        case 'b':
            escaped = '\b';
            break;
        case 'f':
            escaped = '\f';
            break;
        case 'n':
            escaped = '\n';
            break;
        case 'r':
            escaped = '\r';
            break;
        case 't':
            escaped = '\t';
            break;
        case 'u': {
            unsigned codePoint = hex4();
            if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
                fail("a lone surrogate");
            if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
                if (next() != '\\' || next() != 'u')
                    fail("a lone surrogate");
                const unsigned low = hex4();
                if (low < 0xDC00 || low > 0xDFFF)
                    fail("a lone surrogate");
                // Each half of the pair carries 10 bits: D83D and DE00 give 0x10000 + (0x3D << 10)
                // + 0x200 = 0x1F600.
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            }
            char bytes[4];
            text.append(bytes, utf8Of(codePoint, bytes));
            continue;
        }
        default:
            fail("an unknown escape");
        }
        text.append(&escaped, 1);
    }
}

// The bytes after a UTF-8 lead byte, checked as the standard allows them.
size_t JsonStream::utf8Tail(int lead, char* out)
{
    // Returns how many bytes follow the lead; out needs room for three.
    size_t count = 0;
    int low = 0x80;
    int high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 2;
        // Only the first byte after the lead has a narrower range. It shuts out overlong forms
        // after E0 and F0, surrogates after ED and code points above 0x10FFFF after F4.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        fail("invalid UTF-8");
    }
    for (size_t i = 0; i < count; ++i) {
        const int b = next();
        // The end of the text comes as -1, which is below low and so fails too.
        if (b < low || b > high)
            fail("invalid UTF-8");
        low = 0x80;
        high = 0xBF;
        out[i] = char(b);
    }
    return count;
}

unsigned JsonStream::hex4()
{
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        // At the end of the text next() gives -1, which is no digit either.
        const int digit = jsonHexValue(next());
        if (digit < 0)
            fail("an escape needs four hexadecimal digits");
        value = value * 16 + unsigned(digit);
    }
    return value;
}

bool JsonStream::number(std::string* out, size_t cap)
{
    // The grammar is checked here because from_chars, which converts the text later, is laxer and
    // would read 01 as 1.
    CappedText text(out, cap);
    const auto take = [&] {
        const char c = char(next());
        text.append(&c, 1);
    };
    const auto digits = [&] {
        // At least one digit must stand here, which refuses "-", "1." and "1e".
        if (!isJsonDigit(peekByte()))
            fail("a digit was expected");
        while (isJsonDigit(peekByte()))
            take();
    };
    if (peekByte() == '-')
        take();
    // Nothing more is taken for the whole part after a leading 0: in [01] the number ends as 0,
    // and the 1 left over fails for want of a comma.
    if (peekByte() == '0')
        take();
    else
        digits();
    if (peekByte() == '.') {
        take();
        digits();
    }
    if (peekByte() == 'e' || peekByte() == 'E') {
        take();
        if (peekByte() == '+' || peekByte() == '-')
            take();
        digits();
    }
    return text.fits();
}

void JsonStream::literal(int first, Json* out)
{
    // The first letter is already consumed and must be t, f or n, as value() makes sure, so the
    // last case can only be null.
    const char* rest = first == 't' ? "rue" : first == 'f' ? "alse" : "ull";
    for (const char* c = rest; *c; ++c) {
        if (next() != *c)
            fail("an unknown word");
    }
    if (out)
        *out = first == 't' ? Json(true) : first == 'f' ? Json(false) : Json(nullptr);
}

} // namespace tavrik
