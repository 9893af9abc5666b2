/*
 * Exercises the JSON parser by itself, without an engine or files. Two helpers split the work: one
 * expects the text to parse and returns the document, the other expects a refusal and returns the
 * message. The tests cover values and key order, number limits, string escapes and UTF-8, repeated
 * keys, error positions, and what a document holds after a failed parse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/assets/JsonDocument.h"

using engine::JsonDocument;
using engine::JsonValue;

namespace {

JsonDocument Parsed(const std::string& text) {
    JsonDocument document;
    std::string error;
    EXPECT_TRUE(document.Parse(text, "t.json", error)) << error;
    return document;
}

std::string ErrorOf(const std::string& text) {
    JsonDocument document;
    std::string error;
    EXPECT_FALSE(document.Parse(text, "t.json", error)) << text;
    return error;
}

}  // namespace

TEST(JsonParse, ReadsEveryKindWithItsValue) {
    // Starts with a UTF-8 byte order mark and ends with CRLF; both have to be skipped without an
    // error.
    const JsonDocument document = Parsed(
        "\xEF\xBB\xBF {\"n\": null, \"t\": true, \"f\": false, \"s\": \"x\", \"a\": [1, [], {}],"
        " \"o\": {\"k\": -2.5}}\r\n");
    const JsonValue root = document.Root();
    EXPECT_TRUE(root.Get("n").IsNull());
    EXPECT_TRUE(root.Get("t").AsBool());
    EXPECT_FALSE(root.Get("f").AsBool());
    EXPECT_EQ(root.Get("s").AsString(), "x");
    EXPECT_EQ(root.Get("a").Size(), 3u);
    EXPECT_EQ(root.Get("a").At(0).AsInteger(), 1);
    EXPECT_TRUE(root.Get("a").At(1).IsArray());
    EXPECT_EQ(root.Get("a").At(2).Size(), 0u);
    EXPECT_TRUE(root.Get("a").At(3).IsMissing());
    EXPECT_EQ(root.Get("o").Get("k").AsNumber(), -2.5);
    EXPECT_TRUE(root.Get("missing").IsMissing());
    EXPECT_EQ(root.Keys(), (std::vector<std::string>{"n", "t", "f", "s", "a", "o"}));
    EXPECT_EQ(root.Dump(), R"({"n":null,"t":true,"f":false,"s":"x","a":[1,[],{}],"o":{"k":-2.5}})");
}

TEST(JsonParse, NumbersKeepTheirExactValue) {
    const JsonDocument document = Parsed(
        "[-0, 0.1, 1e-400, 18446744073709551615, 18446744073709551616, -9223372036854775808, 2.0, 1E3,"
        " 3.14159265358979311599796346854]");
    const JsonValue v = document.Root();
    EXPECT_FALSE(std::signbit(v.At(0).AsNumber())) << "a written -0 is the whole number 0";
    EXPECT_EQ(v.At(1).AsNumber(), 0.1);
    // Too small for a double, so it becomes 0, while 1e400 at the end of the test is too large and
    // is refused.
    EXPECT_EQ(v.At(2).AsNumber(), 0.0);
    // The nearest double to 2^64 - 1 is 2^64, so this element and the next give the same AsNumber;
    // only the integer view shows the difference.
    EXPECT_EQ(v.At(3).AsNumber(), 18446744073709551615.0);
    EXPECT_EQ(v.At(3).AsInteger(), INT64_MAX) << "saturates";
    EXPECT_TRUE(v.At(3).IsInteger());
    EXPECT_FALSE(v.At(3).FitsInt64()) << "and says so";
    EXPECT_TRUE(v.At(5).FitsInt64());
    EXPECT_EQ(v.At(4).AsNumber(), 18446744073709551616.0);
    EXPECT_EQ(v.At(5).AsInteger(), INT64_MIN);
    EXPECT_TRUE(v.At(6).IsInteger());
    EXPECT_EQ(v.At(7).AsInteger(), 1000);
    EXPECT_EQ(v.At(8).AsNumber(), 3.141592653589793);
    EXPECT_NE(ErrorOf("[1e400]").find("number overflow"), std::string::npos);
}

TEST(JsonParse, StringsAreUnescapedAndCheckedUtf8) {
    const JsonDocument document = Parsed(R"(["a\"b\\c\/\b\f\n\r\t", "\u00e9\u20ac\ud83d\ude00", "d)"
                                         "\xC3\xA9"
                                         R"(", "\u0000"])");
    const JsonValue v = document.Root();
    EXPECT_EQ(v.At(0).AsString(), "a\"b\\c/\b\f\n\r\t");
    // The escapes become two, three and four bytes of UTF-8; the last two escapes are a surrogate
    // pair that forms one character.
    EXPECT_EQ(v.At(1).AsString(), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(v.At(2).AsString(), "d\xC3\xA9");
    EXPECT_EQ(v.At(3).AsString(), std::string(1, '\0'));
    for (const std::string bad :
         {"[\"\\ud83d\"]", "[\"\\ude00\"]", "[\"\\x\"]", "[\"\\u12\"]", "[\"\xC0\xAF\"]",
          "[\"\xED\xA0\x80\"]", "[\"\xF4\x90\x80\x80\"]", "[\"a\nb\"]", "[\"open"}) {
        EXPECT_NE(ErrorOf(bad).find("invalid JSON"), std::string::npos) << bad;
    }
}

TEST(JsonParse, ARepeatedKeyKeepsItsFirstPlaceAndLastValue) {
    const JsonDocument document = Parsed(R"({"a": 1, "b": 2, "a": 3, "c": 4, "a": 5})");
    EXPECT_EQ(document.Root().Dump(), R"({"a":5,"b":2,"c":4})");
}

TEST(JsonParse, MalformedTextIsRefusedWithItsPosition) {
    // The column is where the offending token ends: in {"a": 1 "bb": 2} the string "bb" fills
    // columns 9 to 12, hence 1:12.
    const struct {
        const char* text;
        const char* position;
    } cases[] = {
        {"", "t.json:1:1:"},          {"[1, 2,]", "t.json:1:7:"},
        {"{\"a\" 1}", "t.json:1:6:"}, {"{\"a\": 1 \"bb\": 2}", "t.json:1:12:"},
        {"{a: 1}", "t.json:1:2:"},    {"[01]", "t.json:1:3:"},
        {"[1.]", "t.json:1:4:"},      {"[-]", "t.json:1:3:"},
        {"[nul]", "t.json:1:5:"},     {"[1] 2", "t.json:1:5:"},
        {"[\n1,\n", "t.json:3:1:"},   {"NaN", "t.json:1:1:"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.text);
        // rfind with start 0 can match only at the beginning, so the message has to open with the
        // position.
        EXPECT_EQ(error.rfind(c.position, 0), 0u) << c.text << " -> " << error;
        EXPECT_NE(error.find("invalid JSON"), std::string::npos) << error;
    }
}

TEST(JsonParse, AFailedParseKeepsTheDocumentItHad) {
    JsonDocument document = Parsed(R"({"kept": 1})");
    std::string error;
    EXPECT_FALSE(document.Parse("{", "t.json", error));
    EXPECT_EQ(document.Root().Get("kept").AsInteger(), 1);
}

TEST(JsonParse, ReadingAValueAsAnotherKindThrows) {
    const JsonDocument document = Parsed(R"({"s": "x"})");
    EXPECT_ANY_THROW(document.Root().Get("s").AsNumber());
    EXPECT_ANY_THROW(document.Root().Get("none").AsString());
}
