#pragma once

#include "platform/json.h"

#include <QIODevice>

#include <stdexcept>
#include <string>

namespace tavrik {

// Text that is not JSON, found part way through a stream.
class MalformedJson : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one JSON text from a device a piece at a time, so that an answer of hundreds of megabytes is
// never held whole. The caller walks the containers it cares about and passes over the rest: a value
// passed over is checked as JSON but never built. Every fault of the text throws MalformedJson.
class JsonStream {
public:
    enum class Kind { object, array, string, number, literal };

    explicit JsonStream(QIODevice& device);

    // The kind of the next value, read from its first byte.
    Kind peek();
    void enterObject();
    // The next key of the object entered last, false at its end. Keys are cut after maxKeyBytes: no key a
    // reader knows is that long.
    bool nextKey(std::string& key);
    void enterArray();
    // Whether the array entered last has another element.
    bool nextElement();
    // Passes over the next value.
    void skip();
    // The next value built, unless it takes more than maxBytes of text: then it is passed over and
    // given as an empty binary value, which no JSON text makes.
    Json read(size_t maxBytes);
    // Nothing but white space may follow the value.
    void finish();
    // The bytes read so far.
    qint64 position() const { return m_consumed + m_at; }

    static constexpr size_t maxKeyBytes = 256;

private:
    int next();
    int peekByte();
    bool refill();
    int skipSpace();
    void expect(char c);
    [[noreturn]] void fail(const char* what) const;
    Json value(bool build, size_t maxBytes);
    // Reads a string whose opening quote is taken; appends its text to `out`, when given, up to `cap`
    // bytes. Returns whether all of it fitted.
    bool string(std::string* out, size_t cap);
    size_t utf8Tail(int lead, char* out);
    unsigned hex4();
    // Reads a number, appending its text to `out`, when given, up to `cap` bytes; returns whether it fitted.
    bool number(std::string* out, size_t cap);
    void literal(int first, Json* out);
    Json numberOf(const std::string& text) const;

    QIODevice& m_device;
    std::string m_buffer;
    qint64 m_consumed = 0;
    qsizetype m_at = 0;
    qsizetype m_end = 0;
    bool m_first = false;
};

} // namespace tavrik
