// The JSON content reader and builder: every input is read as each kind of content file the game
// loads (data asset, prefab, clip, animator controller) and built as a scene, with every engine
// and game type registered. Anything but a clean error is a finding.

#include <memory>

#include "engine/EngineModules.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameTypes.h"

namespace {

engine::Engine& FuzzEngine() {
    static std::unique_ptr<engine::Engine> engine = [] {
        engine::Log::SetConsole(false);
        engine::EngineConfig config;
        config.contentDir = (fuzz::Scratch() / "content").string();
        auto made = std::make_unique<engine::Engine>(config);
        engine::InstallModules(*made);
        RegisterGameTypes(made->Types());
        return made;
    }();
    return *engine;
}

constexpr const char* Kinds[] = {"fuzz.asset.json", "fuzz.prefab.json", "fuzz.clip.json",
                                 "fuzz.controller.json"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Engine& engine = FuzzEngine();
    engine::AssetDatabase& assets = engine.Assets();
    for (const char* kind : Kinds) {
        fuzz::WriteInput(std::string("content/") + kind, data, size);
        assets.Clear();
        (void)assets.Load(kind);
    }
    engine::JsonDocument document;
    std::string error;
    if (document.Parse(fuzz::Bytes(data, size), "fuzz.scene.json", error)) {
        try {
            engine::SceneBuilder builder(assets, "fuzz.scene.json");
            builder.BuildScene(document.Root());
        } catch (const std::exception&) {
        }
    }
    assets.Clear();
    return 0;
}
