/*
 * Loads a real TrueType font from the system, then damaged variants of it, and checks glyphs,
 * refusals and the engine's fallback. The damaged fonts are made by cutting the good bytes short
 * or overwriting single fields, found through the font's own table directory. The last fixture
 * writes a cut-off font into a temporary content folder and starts an engine on it, so the folder
 * has to be ready first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/FileRead.h"
#include "engine/render/RenderService.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace engine::testing {
namespace {

constexpr const char* SystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string SystemFontBytes() {
    std::string bytes;
    std::string error;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a missing font is recorded
    // as a failure and the caller still gets whatever was read.
    EXPECT_TRUE(ReadWholeFile(SystemFont, SystemFont, bytes, error)) << error;
    return bytes;
}

// TrueType numbers are big-endian, high byte first: 0x7FFF is stored as 7F FF. Both bytes must
// already exist in the string.
void Put16(std::string& bytes, std::size_t at, unsigned value) {
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value & 0xFF);
}

// Offset of a table's record in the directory.
std::size_t TableRecord(const std::string& font, const char* tag) {
    // The casts to unsigned char keep a byte above 0x7F from turning negative before the shift.
    const auto count = static_cast<std::size_t>(static_cast<unsigned char>(font[4]) << 8 |
                                                static_cast<unsigned char>(font[5]));
    for (std::size_t i = 0; i < count; ++i) {
        // The directory starts at byte 12 with 16 bytes per record: tag, checksum, offset and
        // length, four bytes each. The tag must have exactly four characters to match.
        if (font.compare(12 + 16 * i, 4, tag) == 0) {
            return 12 + 16 * i;
        }
    }
    ADD_FAILURE() << "no table " << tag;
    return 0;
}

// Screens write dashes and stars; they draw as their own glyphs, while a sign outside the baked
// set still falls back to '?'.
TEST(FontTests, DashesArrowsAndStarsHaveTheirOwnGlyphs) {
    std::string error;
    const auto font = Font::Load(SystemFontBytes(), error);
    ASSERT_NE(font, nullptr) << error;
    // Glyphs are told apart by width, so a sign as wide as '?' would count as missing.
    const float unknown = font->LineWidth("?", 100);
    for (const char* sign : {"\u2014", "\u2013", "\u2026", "\u203a", "\u2192", "\u2605", "\u2606"}) {
        EXPECT_GT(font->LineWidth(sign, 100), 0) << sign;
        EXPECT_NE(font->LineWidth(sign, 100), unknown) << sign;
        DrawList2D list;
        font->AppendLine(sign, {0, 0}, 100, Color::White(), list, std::nullopt);
        EXPECT_EQ(list.Quads().size(), 1u) << sign;
    }
    EXPECT_EQ(font->LineWidth("\u2603", 100), unknown) << "a snowman is not baked";
}

TEST(FontTests, ASoundFontLoadsAndDamagedOnesAreRefusedWithAReason) {
    const std::string good = SystemFontBytes();
    std::string error;
    ASSERT_NE(Font::Load(good, error), nullptr) << error;

    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    std::string hugeTable = good;
    // Only the upper half of the 32-bit length is overwritten, which makes it at least 0x7FFF0000,
    // about 2 GB.
    Put16(hugeTable, TableRecord(good, "glyf") + 12, 0x7FFF);  // length far past the end
    std::string noGlyphs = good;
    const std::size_t maxp = TableRecord(good, "maxp");
    std::size_t maxpOffset = 0;
    for (int k = 0; k < 4; ++k) {
        maxpOffset = maxpOffset << 8 | static_cast<unsigned char>(good[maxp + 8 + k]);
    }
    // The glyph count follows the table's four-byte version. Setting it to 0 leaves the directory
    // intact, so the refusal has to come from the count itself.
    Put16(noGlyphs, maxpOffset + 4, 0);
    const Case cases[] = {
        {"empty", "", "too short"},
        {"truncated", good.substr(0, good.size() / 3), "outside the file"},
        {"header only", good.substr(0, 200), "outside the file"},
        {"table past the end", hugeTable, "outside the file"},
        {"no glyphs", noGlyphs, "no glyphs"},
        {"not a font", std::string(4096, 'x'), "not a TrueType font"},
    };
    for (const Case& c : cases) {
        // Cleared so that a reason left by the previous case cannot satisfy this one.
        error.clear();
        EXPECT_EQ(Font::Load(c.bytes, error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// A content folder whose font is a truncated copy; made before the engine that reads it.
struct DamagedFontFolder {
    DamagedFontFolder() {
        std::filesystem::create_directories(dir.Path() / "fonts");
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before an engine opens the file.
        std::ofstream(dir.Path() / "fonts" / "DejaVuSans.ttf", std::ios::binary)
            << SystemFontBytes().substr(0, 5000);
    }
    EngineConfig Config() const {
        EngineConfig config;
        config.contentDir = dir.Path().string();
        return config;
    }
    TempDir dir;
};

// The order of the bases matters. DamagedFontFolder is built first, so Config() has a folder to
// name when EngineFixture starts the engine, and it is destroyed last, after the engine has gone.
class ContentFontTests : protected DamagedFontFolder, public EngineFixture {
protected:
    ContentFontTests() : EngineFixture(Config()) {
        InstallRender(GetEngine());
        InstallUi(GetEngine());
    }
};

TEST_F(ContentFontTests, ABadContentFontFallsBackToTheSystemFontWithAWarning) {
    EXPECT_NE(GetEngine().GetService<EventSystem>().DefaultFont(), nullptr);
    EXPECT_TRUE(Logged().Contains("fonts/DejaVuSans.ttf: not a usable TrueType font", LogLevel::Warning));
}

}  // namespace
}  // namespace engine::testing
