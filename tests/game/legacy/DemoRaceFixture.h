#pragma once

#include <string>

#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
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

/// A shipped demo race where both generations meet, loaded as a level would be (a level loader
/// takes the start report, the analytics SDK is ready).
class DemoRaceFixture : public Rework::testing::GameContentFixture {
protected:
    void LoadDemo(const std::string& path) {
        _path = path;
        CreateObject("Loader").AddComponent<LevelLoader>().SetEnabled(false);
        engine::AnalyticsSdk::Get().Initialize();
        auto load = GetEngine().Scenes().LoadSceneAsync(path);
        for (int i = 0; i < 120 && !load->IsDone(); ++i) {
            StepFrames(1);
        }
        ASSERT_TRUE(load->IsDone());
        StepFrames(2);
        ASSERT_FALSE(Logged().ContainsAny("rror")) << "the demo loads cleanly";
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

private:
    std::string _path;
};

}  // namespace legacy::testing
