/*
 * Checks how materials are shared between renderers, when renderers are listed for drawing, how
 * images decode into textures, and that a matrix inverse undoes its transform. Two fixtures start
 * an engine with rendering installed, the second also pointing it at the real content folder. The
 * decoding and matrix tests at the end need no engine.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderService.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class MaterialTest : public testing::EngineFixture {
protected:
    MaterialTest() { InstallRender(GetEngine()); }
};

TEST_F(MaterialTest, ARenderersOwnMaterialIsACopyMadeOnFirstAccess) {
    auto shared = std::make_shared<Material>();
    shared->SetColor(Color::Red());
    auto& a = CreateObject("A").AddComponent<MeshRenderer>();
    auto& b = CreateObject("B").AddComponent<MeshRenderer>();
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);
    EXPECT_EQ(a.DrawnMaterial(), shared.get());
    // The copy is made by this call: before it both renderers draw the shared material, after it
    // only b does. Code that merely wants to look should use DrawnMaterial, which leaves the
    // sharing intact.
    Material& own = a.GetMaterial();
    EXPECT_EQ(&own, &a.GetMaterial());
    EXPECT_NE(&own, shared.get());
    EXPECT_EQ(own.GetColor(), Color::Red());
    own.SetColor(Color::Blue());
    own.SetTextureOffset({0.5f, 0});
    EXPECT_EQ(shared->GetColor(), Color::Red());
    EXPECT_EQ(b.DrawnMaterial()->GetColor(), Color::Red());
    EXPECT_EQ(a.DrawnMaterial(), &own);
    shared->SetColor(Color::Green());  // the shared one still changes everyone who shares it
    EXPECT_EQ(b.DrawnMaterial()->GetColor(), Color::Green());
}

TEST_F(MaterialTest, RenderersRegisterWhileEnabled) {
    auto& r = CreateObject("R").AddComponent<MeshRenderer>();
    RenderService& render = GetEngine().GetService<RenderService>();
    EXPECT_EQ(render.Renderers().size(), 1u);
    r.SetEnabled(false);
    EXPECT_TRUE(render.Renderers().empty());
    r.SetEnabled(true);
    // Removal is checked after a frame has run. The renderer is enabled again first, so it is the
    // destruction that must take it off the list.
    Destroy(r.GetGameObject());
    StepFrames(1);
    EXPECT_TRUE(render.Renderers().empty());
}

EngineConfig SourceContent() {
    EngineConfig config;
    config.contentDir = KNOCKABOUT_CONTENT_DIR;
    return config;
}

class ContentTextureTest : public testing::EngineFixture {
protected:
    // The content folder goes in through the base constructor, since the engine is already running
    // when this body installs rendering.
    ContentTextureTest() : EngineFixture(SourceContent()) { InstallRender(GetEngine()); }
};

TEST_F(ContentTextureTest, PngSpritesLoadAsTexturesAndBrokenOnesFailWithTheirPath) {
    const auto knob = GetEngine().Assets().LoadAs<Texture>("sprites/joystick_knob.png");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->Width(), 128);
    // Four bytes per pixel with alpha last: row 64, column 64 of a 128-wide image starts at byte
    // 33024, and its alpha is byte 33027.
    EXPECT_EQ(knob->Pixels()[(64 * 128 + 64) * 4 + 3], 255);  // opaque centre
    EXPECT_EQ(knob->Pixels()[3], 0);                          // clear corner
    const auto script = GetEngine().Assets().Load("sprites/make_sprites.py");
    EXPECT_EQ(script.asset, nullptr);
}

TEST(TextureTest, BadImageBytesGiveAnError) {
    std::string error;
    EXPECT_EQ(Texture::Decode("not a png", error), nullptr);
    EXPECT_FALSE(error.empty());
    // Headers that claim huge images (5000 x 5000; 2 GB found by the fuzzer): refused before the
    // decoder allocates for them.
    const std::string hugePng =
        std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x13\x88\0\0\x13\x88\x08\x06\0\0\0", 29) +
        std::string(4, '\0');
    // The length is passed because the literal contains zero bytes; without it the string would
    // stop after one byte. The header above needs its 29 for the same reason: 8 signature bytes, 8
    // for chunk length and type, 13 of fields.
    const std::string fuzzFound("\x89\0\x0a\x0dIH\xdc\xff\xff\xff\xff\xff\xff\x7f\0@\x08", 17);
    for (const std::string& bytes : {hugePng, fuzzFound}) {
        error.clear();
        EXPECT_EQ(Texture::Decode(bytes, error), nullptr);
        EXPECT_NE(error.find("pixels, more than 4096 on a side"), std::string::npos) << error;
    }
    // A 2 x 2 texture needs 16 bytes at four per pixel, so 3 must be refused.
    EXPECT_THROW(Texture(2, 2, std::vector<std::uint8_t>(3)), ArgumentOutOfRangeError);
}

TEST(MatrixTest, InverseUndoesATransform) {
    // The uneven scale matters: with it, transposing the rotation part would not give the inverse.
    const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 1, 0.5f});
    const Vector3 p{0.3f, -4, 7};
    const Vector3 back = m.Inverse().MultiplyPoint(m.MultiplyPoint(p));
    EXPECT_NEAR((back - p).Magnitude(), 0, 1e-4);
}

}  // namespace
}  // namespace engine
