/*
 * Parses JSON text into one array of nodes plus one buffer of unescaped strings, both owned by the
 * Impl that JsonValue handles point into. Parse builds a fresh Impl, lets the recursive Parser
 * fill it, turns child indexes into pointers once the node array has stopped growing, and then
 * replaces the document's Impl. A syntax error is thrown as SyntaxError from any depth and turned
 * into an error text by Parse, so a failed parse leaves the earlier tree in place. A successful
 * Parse frees the earlier tree, and JsonValues taken from it must not be used after that.
 */
#include "engine/assets/JsonDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/assets/detail/JsonNode.h"

namespace engine {

using detail::JsonNode;
using Kind = JsonValue::Kind;

// Nodes hold raw pointers into nodes and strings, so neither may be reallocated once Parse has
// linked them. Moving a JsonDocument moves just the pointer to the Impl, so JsonValues taken
// before the move still point at live nodes.
struct JsonDocument::Impl {
    JsonNode root;
    std::vector<JsonNode> nodes;      // every element and member; those of one container side by side
    std::unique_ptr<char[]> strings;  // keys and strings, unescaped
};

// Starts with an empty Impl so that Root has a node to point at before the first Parse.
JsonDocument::JsonDocument() : _impl(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is a complete type, as unique_ptr needs that to delete it.
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

namespace {
// Parsers report a byte position; players and designers read lines and columns.
std::string Position(std::string_view text, std::size_t byte) {
    // The position is 1-based, so the loop walks the byte - 1 bytes before the error. For "{\n  x"
    // with the error at the x, byte is 5 and the four bytes before it give 2:3. Columns count
    // bytes, not characters.
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

struct SyntaxError {
    std::size_t byte;  // 1-based position the error is reported at
    std::string message;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// The correctly rounded value of a JSON number's text: an underflow gives zero or a subnormal, an
/// overflow infinity. strtod, as the browser build's library has no floating-point from_chars; the
/// engine never changes the C locale, so the decimal point is '.'.
double ReadDouble(const char* first, const char* last) {
    // strtod needs a terminated string, and the source text has no terminator after the number, so
    // the number is copied: on the stack up to 63 bytes, in a std::string beyond that.
    char buffer[64];
    const auto length = static_cast<std::size_t>(last - first);
    if (length < sizeof buffer) {
        std::memcpy(buffer, first, length);
        buffer[length] = '\0';
        return std::strtod(buffer, nullptr);
    }
    return std::strtod(std::string(first, last).c_str(), nullptr);
}

/// Bytes of the well-formed UTF-8 sequence at the start of `s` (RFC 3629: no overlong forms, no
/// surrogates, nothing above U+10FFFF), or 0.
std::size_t Utf8Length(std::string_view s) {
    // Bytes past the end read as 0, which lies in none of the ranges below, so a sequence cut off
    // by the end of the text gives 0.
    const auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const auto in = [&](std::size_t i, unsigned lo, unsigned hi) { return byte(i) >= lo && byte(i) <= hi; };
    const unsigned lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) {
        return in(1, 0x80, 0xBF) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After 0xE0, a second byte below 0xA0 would encode something under U+0800, which fits two
        // bytes; after 0xED, one above 0x9F would make a surrogate.
        const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = lead == 0xED ? 0x9F : 0xBF;
        return in(1, lo, hi) && in(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
        return in(1, lo, hi) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Appends cp as one to four bytes and returns the new end; 0xE9 becomes 0xC3 0xA9. It checks
// nothing itself: ParseEscape has already refused lone surrogates, and a surrogate pair cannot
// exceed U+10FFFF.
char* WriteUtf8(char* out, std::uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

/// Strict JSON (RFC 8259, UTF-8, an optional byte order mark) into a flat tree: each container's
/// children are gathered on a scratch stack and moved next to each other in `nodes` when it
/// closes. Unescaped text is never longer than the source, so one buffer of its size holds all.
/// An object that repeats a key keeps the key's first place with its last value.
class Parser {
public:
    // The finished nodes point into strings, not into text, so text need not outlive the parse.
    // The buffer behind strings needs room for text.size() bytes.
    Parser(std::string_view text, std::vector<JsonNode>& nodes, char* strings)
        : _text(text), _nodes(nodes), _out(strings) {}

    JsonNode ParseDocument() {
        if (_text.substr(0, 3) == "\xEF\xBB\xBF") {
            _pos = 3;
        }
        JsonNode root = ParseValue();
        SkipSpace();
        if (_pos < _text.size()) {
            Unexpected("the end of the file");
        }
        return root;
    }

private:
    JsonNode ParseValue() {
        SkipSpace();
        if (_pos >= _text.size()) {
            Unexpected("a value");
        }
        JsonNode node;
        switch (_text[_pos]) {
            case '{':
                return ParseObject();
            case '[':
                return ParseArray();
            case '"': {
                const std::string_view text = ParseString();
                node.kind = Kind::String;
                node.text = text.data();
                node.size = static_cast<std::uint32_t>(text.size());
                return node;
            }
            case 't':
                ParseLiteral("true");
                node.kind = Kind::Bool;
                node.boolean = true;
                return node;
            case 'f':
                ParseLiteral("false");
                node.kind = Kind::Bool;
                node.boolean = false;
                return node;
            case 'n':
                ParseLiteral("null");
                return node;
            default:
                if (_text[_pos] == '-' || IsDigit(_text[_pos])) {
                    return ParseNumber();
                }
                Unexpected("a value");
        }
    }

    JsonNode ParseArray() {
        Descend();
        // Enclosing containers still have their unfinished children on _scratch; what lies from
        // mark upward belongs to this array.
        const std::size_t mark = _scratch.size();
        SkipSpace();
        if (Peek() == ']') {
            ++_pos;
            return Close(Kind::Array, mark);
        }
        for (;;) {
            // A nested container has trimmed _scratch back to its own mark by the time it returns,
            // so the value lands right after its earlier siblings.
            _scratch.push_back(ParseValue());
            SkipSpace();
            const char next = Peek();
            // At the end of the text Peek gives '\0'. The step is taken back below on a mismatch,
            // so that the error points at the offending token.
            ++_pos;
            if (next == ']') {
                return Close(Kind::Array, mark);
            }
            // After a comma the loop demands another value, so "[1,]" fails at the ']'.
            if (next != ',') {
                --_pos;
                Unexpected("',' or ']'");
            }
        }
    }

    JsonNode ParseObject() {
        Descend();
        const std::size_t mark = _scratch.size();
        SkipSpace();
        if (Peek() == '}') {
            ++_pos;
            return Close(Kind::Object, mark);
        }
        for (;;) {
            SkipSpace();
            if (Peek() != '"') {
                Unexpected("a member name in double quotes");
            }
            const std::string_view key = ParseString();
            SkipSpace();
            if (Peek() != ':') {
                Unexpected("':'");
            }
            ++_pos;
            JsonNode member = ParseValue();
            member.key = key.data();
            member.keySize = static_cast<std::uint32_t>(key.size());
            _scratch.push_back(member);
            SkipSpace();
            const char next = Peek();
            ++_pos;
            if (next == '}') {
                // Done before Close, while this object's members are still together on top of
                // _scratch and can be erased.
                MergeRepeatedKeys(mark);
                return Close(Kind::Object, mark);
            }
            if (next != ',') {
                --_pos;
                Unexpected("',' or '}'");
            }
        }
    }

    // Past an opening bracket. Values nest by recursion, so the depth is bounded before the stack.
    void Descend() {
        // The 256th level is accepted and the 257th refused at its bracket. Close undoes the
        // count, so containers side by side do not add up.
        if (++_depth > JsonDocument::MaxDepth) {
            Fail(_pos, "nested deeper than " + std::to_string(JsonDocument::MaxDepth) + " levels");
        }
        ++_pos;
    }

    // Moves the children from mark upward to the end of _nodes and returns a node that knows them
    // by first index and count. For [1,[2,3]] the inner array closes first: 2 and 3 go to indexes
    // 0 and 1, _scratch shrinks to the 1, and the inner node is pushed. The outer array then puts
    // its two children at indexes 2 and 3, with first = 2.
    JsonNode Close(Kind kind, std::size_t mark) {
        --_depth;
        JsonNode node;
        node.kind = kind;
        node.size = static_cast<std::uint32_t>(_scratch.size() - mark);
        node.first = _nodes.size();
        _nodes.insert(_nodes.end(), _scratch.begin() + static_cast<std::ptrdiff_t>(mark), _scratch.end());
        _scratch.resize(mark);
        return node;
    }

    void MergeRepeatedKeys(std::size_t mark) {
        for (std::size_t i = mark; i < _scratch.size(); ++i) {
            // {"a":1,"b":2,"a":3} becomes a = 3, b = 2. After an erase j stays put, because the
            // next member has moved into its place. If a replaced value was a container, its
            // children stay in _nodes with no container referring to them.
            for (std::size_t j = i + 1; j < _scratch.size();) {
                if (_scratch[j].Key() == _scratch[i].Key()) {
                    const JsonNode later = _scratch[j];
                    _scratch[i] = later;
                    _scratch.erase(_scratch.begin() + static_cast<std::ptrdiff_t>(j));
                } else {
                    ++j;
                }
            }
        }
    }

    // At the opening quote; returns the unescaped text, in the string buffer.
    std::string_view ParseString() {
        const char* begin = _out;
        ++_pos;
        for (;;) {
            const std::size_t run = _pos;
            while (_pos < _text.size()) {
                const auto c = static_cast<unsigned char>(_text[_pos]);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) {
                    break;
                }
                ++_pos;
            }
            std::memcpy(_out, _text.data() + run, _pos - run);
            _out += _pos - run;
            if (_pos >= _text.size()) {
                Fail(_pos, "a string is not closed");
            }
            const auto c = static_cast<unsigned char>(_text[_pos]);
            if (c == '"') {
                ++_pos;
                return {begin, static_cast<std::size_t>(_out - begin)};
            }
            if (c < 0x20) {
                Fail(_pos, "control character in a string (write it as an escape)");
            }
            if (c >= 0x80) {
                const std::size_t length = Utf8Length(_text.substr(_pos));
                if (length == 0) {
                    Fail(_pos, "ill-formed UTF-8 in a string");
                }
                std::memcpy(_out, _text.data() + _pos, length);
                _out += length;
                _pos += length;
                continue;
            }
            ParseEscape();
        }
    }

    // At a backslash.
    void ParseEscape() {
        ++_pos;
        const char c = Peek();
        const char* simple = "\"\\/bfnrt";
        const char* meaning = "\"\\/\b\f\n\r\t";
        // The two tables match by position. The test for 0 is needed because strchr also finds the
        // terminator, which would let a NUL or the end of the text pass as an escape.
        if (const char* found = c == 0 ? nullptr : std::strchr(simple, c)) {
            *_out++ = meaning[found - simple];
            ++_pos;
            return;
        }
        if (c != 'u') {
            Fail(_pos, "invalid escape in a string");
        }
        std::uint32_t cp = ReadHex4();
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            Fail(_pos - 1, "a low surrogate \\u escape without a high one before it");
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (_text.substr(_pos, 2) != "\\u") {
                Fail(_pos, "a high surrogate \\u escape must be followed by a low one");
            }
            ++_pos;
            const std::uint32_t low = ReadHex4();
            if (low < 0xDC00 || low > 0xDFFF) {
                Fail(_pos - 1, "a high surrogate \\u escape must be followed by a low one");
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        _out = WriteUtf8(_out, cp);
    }

    // At the 'u' of \uXXXX; leaves the position after the four digits.
    std::uint32_t ReadHex4() {
        ++_pos;
        const char* first = _text.data() + _pos;
        const char* last = first + std::min<std::size_t>(4, _text.size() - _pos);
        std::uint32_t cp = 0;
        const auto [end, ec] = std::from_chars(first, last, cp, 16);
        if (ec != std::errc() || end != first + 4) {
            Fail(_pos + static_cast<std::size_t>(ec == std::errc() ? end - first : 0),
                 "\\u must be followed by four hexadecimal digits");
        }
        _pos += 4;
        return cp;
    }

    JsonNode ParseNumber() {
        const std::size_t start = _pos;
        const bool negative = Peek() == '-';
        _pos += negative ? 1 : 0;
        // A leading 0 stands alone: in "01" the number ends after the 0, and the caller reports
        // the 1.
        if (Peek() == '0') {
            ++_pos;
        } else if (IsDigit(Peek())) {
            SkipDigits();
        } else {
            Fail(_pos, "invalid number: expected a digit");
        }
        bool whole = true;
        if (Peek() == '.') {
            ++_pos;
            RequireDigits("invalid number: expected a digit after '.'");
            whole = false;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++_pos;
            if (Peek() == '+' || Peek() == '-') {
                ++_pos;
            }
            RequireDigits("invalid number: expected a digit in the exponent");
            whole = false;
        }
        const char* first = _text.data() + start;
        const char* last = _text.data() + _pos;
        JsonNode node;
        node.kind = Kind::Number;
        // Whole numbers stay exact while they fit 64 bits (a written "-0" is the integer 0).
        if (whole && negative && std::from_chars(first, last, node.integer).ec == std::errc()) {
            node.number = JsonNode::Number::Signed;
            return node;
        }
        // from_chars fails when the value does not fit, and the number falls through to Float:
        // 18446744073709551615 stays exact, 18446744073709551616 becomes a double.
        if (whole && !negative && std::from_chars(first, last, node.natural).ec == std::errc()) {
            node.number = JsonNode::Number::Unsigned;
            return node;
        }
        node.number = JsonNode::Number::Float;
        node.real = ReadDouble(first, last);
        if (!std::isfinite(node.real)) {
            Fail(_pos - 1, "number overflow parsing '" + std::string(first, last) + "'");
        }
        return node;
    }

    void SkipDigits() {
        while (IsDigit(Peek())) {
            ++_pos;
        }
    }

    void RequireDigits(const char* problem) {
        if (!IsDigit(Peek())) {
            Fail(_pos, problem);
        }
        SkipDigits();
    }

    void ParseLiteral(std::string_view word) {
        for (std::size_t i = 0; i < word.size(); ++i, ++_pos) {
            if (Peek() != word[i]) {
                Fail(_pos, "invalid literal (expected '" + std::string(word) + "')");
            }
        }
    }

    void SkipSpace() {
        while (_pos < _text.size()) {
            const char c = _text[_pos];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
                return;
            }
            ++_pos;
        }
    }

    // Past the end this gives '\0', which matches none of the characters that callers look for, so
    // they need no end check of their own.
    char Peek() const { return _pos < _text.size() ? _text[_pos] : '\0'; }

    // Reports the token at the position as unexpected, at its last byte.
    [[noreturn]] void Unexpected(const std::string& expected) {
        if (_pos >= _text.size()) {
            Fail(_text.size(), "unexpected end of file; expected " + expected);
        }
        std::size_t end = _pos;
        std::string what;
        const char c = _text[_pos];
        // Finds the last byte of the token, stepping over escaped characters; in an unclosed
        // string the search runs to the end of the text, and the position is clamped below.
        if (c == '"') {
            for (++end; end < _text.size() && _text[end] != '"'; ++end) {
                end += _text[end] == '\\' ? 1 : 0;
            }
            what = "string";
        } else if (c == '-' || IsDigit(c)) {
            while (end + 1 < _text.size() && std::strchr("0123456789+-.eE", _text[end + 1]) != nullptr) {
                ++end;
            }
            what = "number";
        } else {
            what = "'" + std::string(1, c) + "'";
        }
        Fail(std::min(end, _text.size() - 1), "unexpected " + what + "; expected " + expected);
    }

    [[noreturn]] void Fail(std::size_t at, std::string message) {
        throw SyntaxError{at + 1, std::move(message)};
    }

    std::string_view _text;
    std::size_t _pos = 0;
    int _depth = 0;
    std::vector<JsonNode>& _nodes;
    std::vector<JsonNode> _scratch;
    char* _out;
};

// During the parse a container knows its children by index (the node array still grows).
void LinkChildren(JsonNode& node, std::vector<JsonNode>& nodes) {
    if (node.kind == Kind::Array || node.kind == Kind::Object) {
        node.children = nodes.data() + node.first;
    }
}
}  // namespace

bool JsonDocument::Parse(std::string_view text, const std::string& sourceName, std::string& error) {
    // Sizes and counts are stored in 32 bits. A child takes at least one byte of text, so this
    // check keeps child counts as well as string lengths in range.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        error = sourceName + ": invalid JSON: the file is too large";
        return false;
    }
    auto parsed = std::make_unique<Impl>();
    parsed->strings.reset(new char[text.size() + 1]);  // left unset: the parser writes before it reads
    // A starting guess that saves some regrowth. Nothing depends on it, since children are known
    // by index until LinkChildren runs.
    parsed->nodes.reserve(text.size() / 16);
    try {
        parsed->root = Parser(text, parsed->nodes, parsed->strings.get()).ParseDocument();
    } catch (const SyntaxError& e) {
        error = sourceName + ":" + Position(text, e.byte) + ": invalid JSON: " + e.message;
        return false;
    }
    // The root lies outside nodes, so it is linked on its own. No node may be added from here on,
    // as growth would move the array under the pointers.
    LinkChildren(parsed->root, parsed->nodes);
    for (JsonNode& node : parsed->nodes) {
        LinkChildren(node, parsed->nodes);
    }
    _impl = std::move(parsed);
    return true;
}

JsonValue JsonDocument::Root() const {
    return JsonValue::FromNode(&_impl->root);
}

}  // namespace engine
