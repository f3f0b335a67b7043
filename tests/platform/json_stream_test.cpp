/*
 * Checks a JSON reader that pulls its text from a device, in two ways of use. Whole values are
 * read and compared with what Json::parse builds, or must be refused as malformed. Other tests
 * walk an object by hand, where each key is followed by reading, skipping or entering its value
 * before the next key is asked for. Caps on size and the use of the heap are checked as well.
 */
#include "generated_text.h"

#include "platform/json_stream.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

// Larger than any text read under it here, so size alone never leaves a value unbuilt.
constexpr size_t noCap = size_t(1) << 30;

// The whole value of a text, read through the stream, and what remains checked.
Json streamed(const std::string& text, size_t cap = noCap)
{
    QByteArray bytes = QByteArray::fromStdString(text);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    JsonStream stream(device);
    Json value = stream.read(cap);
    stream.finish();
    return value;
}

bool isRefused(const std::string& text)
{
    // Only MalformedJson counts as a refusal; another exception escapes and fails the test.
    try {
        streamed(text);
    } catch (const MalformedJson&) {
        return true;
    }
    return false;
}

} // namespace

TEST(JsonStream, BuildsWhatTheParserBuilds)
{
    // With the opening quote at offset 0 and 65534 letters after it, the two bytes of the first
    // accented letter fall at 65535 and 65536, on either side of a 64 KiB edge.
    const std::string pieceEdge = std::string(64 * 1024 - 2, 'a') + "\xC3\xA9\\u00e9\xF0\x9F\x98\x80";
    const std::vector<std::string> texts = {
        R"({"a":1,"b":[true,false,null],"c":{"d":"e"},"e":[]})",
        R"( [ -0 , 12.5e-3 , 1E2 , 18446744073709551615 , -9223372036854775808 , 3.0 ] )",
        R"("tab\t quote\" slash\/ back\\ \b\f\n\r \u0041\u00e9\u20ac\ud83d\ude00 \u0000")",
        R"({"dup":1,"dup":2})",
        R"([[[[[["deep"]]]]]])",
        "\"" + pieceEdge + "\"",
        "{}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        const Json expected = Json::parse(text);
        const Json value = streamed(text);
        EXPECT_EQ(value, expected);
        // Numbers compare equal across types, so 3 would pass for 3.0 above; the written form
        // tells them apart.
        EXPECT_EQ(value.dump(), expected.dump());
    }
}

TEST(JsonStream, RefusesWhatIsNotJson)
{
    // Besides broken structure, numbers and escapes, these hold lone surrogates, an overlong UTF-8
    // form (C0 AF), an encoded surrogate (ED A0 80), a code point past U+10FFFF (F4 90 80 80), a
    // sequence cut short (E2 82) and a number too large for a double.
    const std::vector<std::string> texts = {
        "",
        "{",
        R"({"a":1,})",
        "[1,]",
        "[1 2]",
        "01",
        "-",
        "1.",
        "1e",
        "tru",
        "nul",
        "\"open",
        "\"\x01\"",
        "\"\\x\"",
        "\"\\u12\"",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "\"\xC0\xAF\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xE2\x82\"",
        R"({"a" 1})",
        R"({1:2})",
        "[] []",
        "1e999",
    };
    for (const std::string& text : texts)
        EXPECT_TRUE(isRefused(text)) << text;
}

// A value past its cap is passed over whole and told by an empty binary value; a lone text is measured by
// its own length, a nested value by the length of its text.
TEST(JsonStream, AValuePastItsCapIsLeftUnbuilt)
{
    // The cap is inclusive: 10 letters fit a cap of 10, and 11 below do not.
    EXPECT_EQ(streamed("\"" + std::string(10, 'x') + "\"", 10), Json(std::string(10, 'x')));
    std::string escapes;
    for (int i = 0; i < 10; ++i)
        escapes += "\\n";
    // The text takes 20 characters as written but only 10 once decoded, and the decoded length is
    // what counts.
    EXPECT_EQ(streamed("\"" + escapes + "\"", 10), Json(std::string(10, '\n')))
        << "escapes do not count against a text";
    EXPECT_EQ(streamed("\"" + std::string(11, 'x') + "\"", 10), Json::binary({}));
    // Each text has 6 letters and would fit alone, but the array is 20 characters long as written.
    EXPECT_EQ(streamed(R"(["abcdef", "ghijkl"])", 10), Json::binary({}));
    EXPECT_EQ(streamed(R"({"k": [1, 2]})", 64), Json::parse(R"({"k": [1, 2]})"));
    EXPECT_EQ(streamed(std::string(100, '[') + std::string(100, ']'), noCap), Json::binary({}))
        << "too deep to write out again";
}

TEST(JsonStream, WalksAnObjectKeyByKey)
{
    QByteArray bytes = R"( {"skipped": {"a": [1, {"b": "c"}]}, "kept": [1, 2], "last": "x"} )";
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    JsonStream stream(device);
    ASSERT_EQ(stream.peek(), JsonStream::Kind::object);
    stream.enterObject();
    std::string key;
    ASSERT_TRUE(stream.nextKey(key));
    EXPECT_EQ(key, "skipped");
    stream.skip();
    ASSERT_TRUE(stream.nextKey(key));
    EXPECT_EQ(key, "kept");
    stream.enterArray();
    std::vector<Json> elements;
    // The call that returns false also leaves the array, so the next nextKey goes on in the object
    // around it.
    while (stream.nextElement())
        elements.push_back(stream.read(noCap));
    EXPECT_EQ(elements, std::vector<Json>({1, 2}));
    ASSERT_TRUE(stream.nextKey(key));
    EXPECT_EQ(key, "last");
    EXPECT_EQ(stream.read(noCap), "x");
    EXPECT_FALSE(stream.nextKey(key));
    stream.finish();
}

// Passing over a value of 96 MB, or reading one past its cap, builds nothing of it.
TEST(JsonStream, AHugeValuePassedOverIsNeverHeld)
{
    constexpr qint64 huge = 96 * 1024 * 1024;
    constexpr size_t heapAllowed = 2 * 1024 * 1024;
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "read past its cap" : "passed over");
        // Taken anew in each round, so that what the first round left behind is not charged to the
        // second.
        const size_t before = test::heapInUse();
        test::GeneratedText text(R"({"unknown": ")", "x", huge, R"(", "name": "kept"})");
        JsonStream stream(text);
        stream.enterObject();
        std::string key;
        ASSERT_TRUE(stream.nextKey(key));
        if (read)
            EXPECT_EQ(stream.read(1024), Json::binary({}));
        else
            stream.skip();
        // Finding this key shows that the stream stands right behind the huge value, whether it
        // was skipped or read past its cap.
        ASSERT_TRUE(stream.nextKey(key));
        EXPECT_EQ(stream.read(noCap), "kept");
        EXPECT_FALSE(stream.nextKey(key));
        stream.finish();
        EXPECT_LT(text.mostHeapInUse(), before + heapAllowed);
        // The position shows that the 96 MB were really gone through, so the low heap use is not
        // due to an early stop.
        EXPECT_GE(stream.position(), huge);
    }
}
