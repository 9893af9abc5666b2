/*
 * Walks a TrueType font's tables and the glyphs behind a range of characters, and turns the first
 * broken rule into a message. stb_truetype reads font data without checking bounds, so offsets,
 * counts and nesting it would follow are tested here first. The steps in Checker::Run build on one
 * another: the directory gives the tables, the metrics give the glyph count, and the glyph offsets
 * rest on both. Glyphs are then checked recursively, with _state and _extents remembering the
 * results. A failed check throws Bad, which CheckTrueType catches.
 */
#include "engine/ui/detail/TrueTypeCheck.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::detail {

namespace {

struct Bad {
    std::string what;
};

// Big-endian reads that refuse to leave the file.
class Bytes {
public:
    explicit Bytes(std::string_view data) : _data(data) {}
    std::uint64_t Size() const { return _data.size(); }
    void Need(std::uint64_t offset, std::uint64_t length, const std::string& what) const {
        // Compared in this order the subtraction cannot wrap, and offset + length, which could
        // overflow, is never formed. In a file of 100 bytes, offset 90 with length 20 fails since
        // 20 > 10; offset 100 with length 0 passes.
        if (offset > Size() || length > Size() - offset) {
            throw Bad{what + " lies outside the file"};
        }
    }
    std::uint8_t U8(std::uint64_t at) const {
        Need(at, 1, "a field");
        return static_cast<std::uint8_t>(_data[at]);
    }
    std::uint16_t U16(std::uint64_t at) const {
        Need(at, 2, "a field");
        return static_cast<std::uint16_t>(U8(at) << 8 | U8(at + 1));
    }
    std::int16_t S16(std::uint64_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::uint64_t at) const {
        return static_cast<std::uint32_t>(U16(at)) << 16 | U16(at + 2);
    }

private:
    std::string_view _data;
};

struct Table {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// Bounding box of the points added so far; while empty is true the zeros are not a point, and the
// first Add replaces them.
struct Extent {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool empty = true;
    void Add(double x, double y) {
        minX = empty ? x : std::min(minX, x);
        maxX = empty ? x : std::max(maxX, x);
        minY = empty ? y : std::min(minY, y);
        maxY = empty ? y : std::max(maxY, y);
        empty = false;
    }
};

// The mapped glyph has depth 0, so components are accepted down to depth 8 and refused at 9.
constexpr int MaxCompositeDepth = 8;

class Checker {
public:
    explicit Checker(std::string_view font) : _b(font), _view(font) {}

    void Run(int first, int count) {
        ReadDirectory();
        ReadMetrics();
        ReadGlyphOffsets();
        CheckCharacterMap(first, count);
        stbtt_fontinfo info;
        const auto* data = reinterpret_cast<const unsigned char*>(_view.data());
        if (stbtt_InitFont(&info, data, 0) == 0) {
            throw Bad{"the font tables are not usable"};
        }
        // Sized once for the whole font, so a glyph shared by several characters or composites is
        // checked a single time.
        _state.assign(_numGlyphs, State::Unseen);
        _extents.assign(_numGlyphs, {});
        for (int codepoint = first; codepoint < first + count; ++codepoint) {
            const int glyph = stbtt_FindGlyphIndex(&info, codepoint);
            if (glyph < 0 || glyph >= static_cast<int>(_numGlyphs)) {
                throw Bad{"character " + std::to_string(codepoint) + " maps to glyph " +
                          std::to_string(glyph) + " of " + std::to_string(_numGlyphs)};
            }
            CheckGlyph(static_cast<std::uint32_t>(glyph), 0);
        }
    }

private:
    // Checking marks the glyphs on the current path of recursion; meeting one again means a cycle.
    enum class State { Unseen, Checking, Done };

    // Scans the 16-byte directory records: record 2 starts at byte 44, with the tag first, the
    // offset 8 bytes in and the length 12 bytes in. The minimum length covers fixed fields read
    // later, such as the one at offset 50 of 'head'.
    Table Find(const char* tag, std::uint32_t minLength) const {
        for (std::uint32_t i = 0; i < _numTables; ++i) {
            const std::uint64_t record = 12 + 16ull * i;
            bool same = true;
            for (int k = 0; k < 4; ++k) {
                same = same && _b.U8(record + k) == static_cast<std::uint8_t>(tag[k]);
            }
            if (same) {  // the first record of a tag wins, as the baker reads it
                const Table table{_b.U32(record + 8), _b.U32(record + 12)};
                _b.Need(table.offset, table.length, std::string("table '") + tag + "'");
                if (table.length < minLength) {
                    throw Bad{std::string("table '") + tag + "' is too short"};
                }
                return table;
            }
        }
        throw Bad{std::string("table '") + tag + "' is missing"};
    }

    void ReadDirectory() {
        if (_b.Size() < 12) {
            throw Bad{"too short for a font"};
        }
        const std::uint32_t version = _b.U32(0);
        if (version != 0x00010000u && version != 0x74727565u /* 'true' */) {
            throw Bad{"not a TrueType font (no TrueType outlines)"};
        }
        _numTables = _b.U16(4);
        _b.Need(12, 16ull * _numTables, "the table directory");
        _cmap = Find("cmap", 4);
        _head = Find("head", 54);
        _hhea = Find("hhea", 36);
        _maxp = Find("maxp", 6);
        _hmtx = Find("hmtx", 0);
        _loca = Find("loca", 0);
        _glyf = Find("glyf", 0);
    }

    void ReadMetrics() {
        _locFormat = _b.U16(_head.offset + 50u);
        if (_locFormat > 1) {
            throw Bad{"unknown glyph location format " + std::to_string(_locFormat)};
        }
        _numGlyphs = _b.U16(_maxp.offset + 4u);
        if (_numGlyphs == 0) {
            throw Bad{"the font has no glyphs"};
        }
        const int ascent = _b.S16(_hhea.offset + 4u);
        const int descent = _b.S16(_hhea.offset + 6u);
        if (ascent - descent <= 0) {
            throw Bad{"the font's ascent is not above its descent"};
        }
        const std::uint32_t longMetrics = _b.U16(_hhea.offset + 34u);
        if (longMetrics == 0 || longMetrics > _numGlyphs) {
            throw Bad{"bad number of horizontal metrics"};
        }
        // The first longMetrics glyphs take 4 bytes each, the rest 2: 100 glyphs with 40 long ones
        // need 160 + 120 = 280. The check above keeps the subtraction from wrapping.
        if (_hmtx.length < 4ull * longMetrics + 2ull * (_numGlyphs - longMetrics)) {
            throw Bad{"table 'hmtx' is too short for its glyphs"};
        }
    }

    void ReadGlyphOffsets() {
        const std::uint64_t entry = _locFormat == 0 ? 2 : 4;
        // One entry more than there are glyphs, because glyph i runs from entry i to entry i + 1.
        if (_loca.length < entry * (_numGlyphs + 1ull)) {
            throw Bad{"table 'loca' is too short for its glyphs"};
        }
        _starts.resize(_numGlyphs + 1ull);
        for (std::uint32_t i = 0; i <= _numGlyphs; ++i) {
            const std::uint64_t at = _loca.offset + entry * i;
            // The short format stores half the offset, so 150 means byte 300.
            _starts[i] = _locFormat == 0 ? 2ull * _b.U16(at) : _b.U32(at);
            // Ascending offsets within 'glyf' guarantee that CheckGlyph never gets an end before
            // its start or past the table.
            if (_starts[i] > _glyf.length || (i > 0 && _starts[i] < _starts[i - 1])) {
                throw Bad{"glyph " + std::to_string(i) + " lies outside table 'glyf'"};
            }
        }
    }

    // The subtable the baker picks: the last Unicode one in the list.
    std::uint64_t PickSubtable() const {
        const std::uint32_t count = _b.U16(_cmap.offset + 2u);
        _b.Need(_cmap.offset + 4ull, 8ull * count, "the character map list");
        std::uint64_t picked = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t record = _cmap.offset + 4ull + 8ull * i;
            const std::uint16_t platform = _b.U16(record);
            const std::uint16_t encoding = _b.U16(record + 2);
            if (platform == STBTT_PLATFORM_ID_UNICODE ||
                (platform == STBTT_PLATFORM_ID_MICROSOFT &&
                 (encoding == STBTT_MS_EID_UNICODE_BMP || encoding == STBTT_MS_EID_UNICODE_FULL))) {
                picked = _cmap.offset + std::uint64_t{_b.U32(record + 4)};
            }
        }
        if (picked == 0) {
            throw Bad{"no Unicode character map"};
        }
        _b.Need(picked, 16, "the character map");
        return picked;
    }

    // Confirms that the arrays behind the map's header lie in the file; the formats keep their
    // size or element count in different fields. Format 6 with a count of 50 at map + 8 needs 100
    // bytes from map + 10.
    void CheckCharacterMap(int first, int count) const {
        const std::uint64_t map = PickSubtable();
        const std::uint16_t format = _b.U16(map);
        if (format == 0) {
            _b.Need(map, std::max<std::uint64_t>(_b.U16(map + 2), 6), "the character map");
        } else if (format == 6) {
            _b.Need(map + 10, 2ull * _b.U16(map + 8), "the character map");
        } else if (format == 4) {
            CheckSegmentMap(map, first, count);
        } else if (format == 12 || format == 13) {
            _b.Need(map + 16, 12ull * _b.U32(map + 12), "the character map");
        } else {
            throw Bad{"character map format " + std::to_string(format) + " is not supported"};
        }
    }

    // Format 4: the baker's binary search trusts the search fields, so they must be the
    // canonical ones for the segment count, and every glyph-array read must stay in the file.
    void CheckSegmentMap(std::uint64_t map, int first, int count) const {
        const std::uint32_t segments = _b.U16(map + 6) >> 1;
        if (segments == 0) {
            throw Bad{"the character map has no segments"};
        }
        // Finds the largest power of two not above the count. For 39 segments power is 32 and log
        // is 5, so the stored fields are expected to be 64, 5 and 14, as the first and last hold
        // doubled values.
        std::uint32_t power = 1;
        int log = 0;
        while (power * 2 <= segments) {
            power *= 2;
            ++log;
        }
        if ((_b.U16(map + 8) >> 1) != power || _b.U16(map + 10) != log ||
            (_b.U16(map + 12) >> 1) != segments - power) {
            throw Bad{"the character map's search fields do not match its segments"};
        }
        // Four arrays of 2 bytes per segment plus a 2-byte gap after the first, which starts at
        // map + 14: the end is map + 16 + 8 * segments.
        _b.Need(map + 16, 8ull * segments, "the character map");
        const std::uint64_t ends = map + 14;
        const std::uint64_t starts = ends + 2ull * segments + 2;
        const std::uint64_t rangeOffsets = starts + 4ull * segments;
        for (std::uint32_t i = 0; i < segments; ++i) {
            const std::uint16_t offset = _b.U16(rangeOffsets + 2ull * i);
            const int low = std::max<int>(_b.U16(starts + 2ull * i), first);
            const int high = std::min<int>(_b.U16(ends + 2ull * i), first + count - 1);
            if (offset != 0 && low <= high) {
                // A range offset counts from its own position in the file. Reads move up with the
                // character, so testing the highest requested one is enough: in a segment starting
                // at 32, character 126 reads at base + 188.
                const std::uint64_t base = rangeOffsets + 2ull * i + offset;
                _b.Need(base + 2ull * (high - _b.U16(starts + 2ull * i)), 2,
                        "the character map's glyph list");
            }
        }
    }

    // Checks a glyph and the components it is built from, leaving its box in _extents. A glyph of
    // no bytes or no contours passes with an empty extent. The caller must have tested the index
    // against _numGlyphs.
    void CheckGlyph(std::uint32_t glyph, int depth) {
        if (_state[glyph] == State::Done) {
            return;
        }
        if (_state[glyph] == State::Checking || depth > MaxCompositeDepth) {
            throw Bad{"glyph " + std::to_string(glyph) + " is made of itself or nested too deeply"};
        }
        _state[glyph] = State::Checking;
        const std::uint64_t start = _glyf.offset + _starts[glyph];
        const std::uint64_t end = _glyf.offset + _starts[glyph + 1];
        if (end > start) {
            if (end - start < 10) {
                throw Bad{"glyph " + std::to_string(glyph) + " is truncated"};
            }
            if (_b.S16(start + 2) > _b.S16(start + 6) || _b.S16(start + 4) > _b.S16(start + 8)) {
                throw Bad{"glyph " + std::to_string(glyph) + " has an inverted box"};
            }
            const int contours = _b.S16(start);
            if (contours > 0) {
                CheckSimple(glyph, start, end, contours);
            } else if (contours < 0) {
                CheckComposite(glyph, start, end, depth);
            }
        }
        _state[glyph] = State::Done;
    }

    void CheckSimple(std::uint32_t glyph, std::uint64_t start, std::uint64_t end, int contours) {
        const std::string name = "glyph " + std::to_string(glyph);
        const Bytes b(std::string_view(_view.data() + start, end - start));  // reads stop at the glyph's end
        // Starting at -1 admits 0 as the first end point. Ends of 3 and 7 make 8 points, numbered
        // 0 to 7.
        int last = -1;
        for (int i = 0; i < contours; ++i) {
            const int endPoint = b.U16(10 + 2ull * i);
            if (endPoint <= last) {
                throw Bad{name + ": contour ends are not increasing"};
            }
            last = endPoint;
        }
        const int points = last + 1;
        std::uint64_t p = 10 + 2ull * contours;
        p += 2 + b.U16(p);  // instructions
        std::vector<std::uint8_t> flags(static_cast<std::size_t>(points));
        for (int i = 0; i < points;) {
            const std::uint8_t flag = b.U8(p++);
            // With bit 8 set the next byte says how many further points share the flag: a repeat
            // of 3 covers four points. Testing i as well keeps a repeat from writing past the
            // vector.
            int repeat = (flag & 8) != 0 ? b.U8(p++) : 0;
            for (flags[static_cast<std::size_t>(i++)] = flag; repeat > 0 && i < points; --repeat) {
                flags[static_cast<std::size_t>(i++)] = flag;
            }
        }
        // The x deltas all precede the y deltas, so the x values are kept until the second pass; p
        // must run on from one loop to the next.
        std::vector<std::int16_t> xs(flags.size());
        std::int32_t x = 0;
        for (std::size_t i = 0; i < flags.size(); ++i) {
            x += ReadDelta(b, p, flags[i], 2, 16);
            xs[i] = static_cast<std::int16_t>(x);
        }
        std::int32_t y = 0;
        Extent& extent = _extents[glyph];
        for (std::size_t i = 0; i < flags.size(); ++i) {
            y += ReadDelta(b, p, flags[i], 4, 32);
            extent.Add(xs[i], static_cast<std::int16_t>(y));
        }
    }

    // Returns one coordinate step and moves p past the bytes it used. With shortBit set, one byte
    // holds the size and sameBit the sign: for x, flag 2 and byte 5 give -5, flag 18 gives +5.
    // Otherwise sameBit means no change and uses no bytes, and without it a signed 16-bit step
    // follows.
    static std::int32_t ReadDelta(const Bytes& b, std::uint64_t& p, std::uint8_t flag, int shortBit,
                                  int sameBit) {
        if ((flag & shortBit) != 0) {
            const int delta = b.U8(p++);
            return (flag & sameBit) != 0 ? delta : -delta;
        }
        if ((flag & sameBit) != 0) {
            return 0;
        }
        const std::int32_t delta = b.S16(p);
        p += 2;
        return delta;
    }

    // Reads component records until bit 32 is clear; since each record moves p on and reads past
    // the glyph's end throw, the loop must finish.
    void CheckComposite(std::uint32_t glyph, std::uint64_t start, std::uint64_t end, int depth) {
        const std::string name = "glyph " + std::to_string(glyph);
        const Bytes b(std::string_view(_view.data() + start, end - start));
        std::uint64_t p = 10;
        for (bool more = true; more;) {
            const std::uint16_t flags = b.U16(p);
            const std::uint16_t part = b.U16(p + 2);
            p += 4;
            if ((flags & 2) == 0) {
                throw Bad{name + ": components placed by matching points are not supported"};
            }
            double m[6] = {1, 0, 0, 1, 0, 0};
            if ((flags & 1) != 0) {
                m[4] = b.S16(p);
                m[5] = b.S16(p + 2);
                p += 4;
            } else {
                m[4] = static_cast<std::int8_t>(b.U8(p));
                m[5] = static_cast<std::int8_t>(b.U8(p + 1));
                p += 2;
            }
            // Scales are fixed point with 14 fraction bits: 8192 is 0.5 and 16384 is 1.
            const auto scale = [&](std::uint64_t at) { return b.S16(at) / 16384.0; };
            if ((flags & 8) != 0) {
                m[0] = m[3] = scale(p);
                p += 2;
            } else if ((flags & 64) != 0) {
                m[0] = scale(p);
                m[3] = scale(p + 2);
                p += 4;
            } else if ((flags & 128) != 0) {
                m[0] = scale(p);
                m[1] = scale(p + 2);
                m[2] = scale(p + 4);
                m[3] = scale(p + 6);
                p += 8;
            }
            b.Need(p, 0, name);
            if (part >= _numGlyphs) {
                throw Bad{name + ": a component names glyph " + std::to_string(part) + " of " +
                          std::to_string(_numGlyphs)};
            }
            // Has to run before AddTransformed, which reads the extent this fills in.
            CheckGlyph(part, depth + 1);
            AddTransformed(glyph, part, m);
            more = (flags & 32) != 0;
        }
    }

    // The baker stores transformed points in 16 bits; a component that lands outside them would
    // overflow the conversion.
    void AddTransformed(std::uint32_t glyph, std::uint32_t part, const double (&m)[6]) {
        const Extent& inner = _extents[part];
        if (inner.empty) {
            return;
        }
        // The column lengths are applied on top of the matrix, offset included: with m = {0.5, 0,
        // 0, 0.5, 100, 0}, x = 200 becomes 0.5 * (100 + 100) = 100.
        const double sx = std::sqrt(m[0] * m[0] + m[1] * m[1]);
        const double sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
        // An affine map takes its extremes at the corners of a box, so four points stand for the
        // whole component.
        for (double x : {inner.minX, inner.maxX}) {
            for (double y : {inner.minY, inner.maxY}) {
                const double tx = sx * (m[0] * x + m[2] * y + m[4]);
                const double ty = sy * (m[1] * x + m[3] * y + m[5]);
                if (std::abs(tx) > 32767 || std::abs(ty) > 32767) {
                    throw Bad{"glyph " + std::to_string(glyph) +
                              ": a component lies outside the coordinate range"};
                }
                _extents[glyph].Add(std::trunc(tx), std::trunc(ty));
            }
        }
    }

    Bytes _b;
    std::string_view _view;
    std::uint32_t _numTables = 0;
    Table _cmap, _head, _hhea, _maxp, _hmtx, _loca, _glyf;
    std::uint32_t _locFormat = 0;
    std::uint32_t _numGlyphs = 0;
    std::vector<std::uint64_t> _starts;
    std::vector<State> _state;
    std::vector<Extent> _extents;
};

}  // namespace

// Returns the text of the first failed check, or an empty string if none failed. Only Bad is
// caught; other exceptions, such as a failed allocation, pass through to the caller.
std::string CheckTrueType(std::string_view font, int first, int count) {
    try {
        Checker checker(font);
        checker.Run(first, count);
    } catch (const Bad& bad) {
        return bad.what;
    }
    return {};
}

}  // namespace engine::detail
