#pragma once

#include <filesystem>
#include <string>

#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/Haptics.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/StartGame.h"
#include "tests/support/GameContentFixture.h"

namespace legacy::testing {

/// Pulses of `kind` recorded so far.
inline int HapticPulses(engine::HapticKind kind) {
    int count = 0;
    for (const engine::HapticPulse& pulse : engine::Haptics::Pulses()) {
        count += pulse.kind == kind ? 1 : 0;
    }
    return count;
}

/// A shipped demo race where both generations meet, played as the one level of a level list
/// through the real level loader (the start and the result are reported, a win stores the next
/// level). The scratch content folder sees the shipped scenes.
class DemoRaceFixture : public Rework::testing::GameContentFixture {
protected:
    DemoRaceFixture() : GameContentFixture(Rework::testing::ContentFolder::ScratchBesideShipped) {
        std::filesystem::create_directory_symlink(std::filesystem::path(KNOCKABOUT_CONTENT_DIR) / "scenes",
                                                  scratch.Path() / "scenes");
    }

    void LoadDemo(const std::string& path) {
        _path = path;
        Write("levels.asset.json", R"({"type": "LevelsContainer", "fields": {
  "_scenesForPreload": [], "_levels": [")" +
                                       path + R"("]}})");
        Write("loader.scene.json", R"({"objects": [{"id": "loader", "components": [
  {"type": "LevelLoader", "fields": {"_levelsContainer": {"asset": "levels.asset.json"}}}]}]})");
        engine::AnalyticsSdk::Get().Initialize();
        auto load = GetEngine().Scenes().LoadSceneAsync("loader.scene.json");
        for (int i = 0; i < 180 && (!load->IsDone() || GetEngine().Scenes().GetSceneByPath(path) == nullptr);
             ++i) {
            StepFrames(1);
        }
        ASSERT_NE(GetEngine().Scenes().GetSceneByPath(path), nullptr) << "the loader loaded the demo";
        StepFrames(2);
        ASSERT_EQ(Errors(), "") << "the demo loads cleanly";
    }
    engine::Scene& Demo() { return *GetEngine().Scenes().GetSceneByPath(_path); }
    void StartRace() { GetEngine().Scenes().FindAll<StartGame>().front()->StartLevel(); }
    /// Steps frames until `done` holds, at most `seconds` of game time; whether it held.
    template <class Predicate>
    bool StepUntil(Predicate done, double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60) && !done(); ++frame) {
            StepFrames(1);
        }
        return done();
    }
    /// The error lines logged so far, one per line.
    std::string Errors() const {
        std::string errors;
        for (const engine::LogLine& line : Logged().Lines()) {
            if (line.level == engine::LogLevel::Error) {
                errors += line.text + "\n";
            }
        }
        return errors;
    }

private:
    std::string _path;
};

}  // namespace legacy::testing
