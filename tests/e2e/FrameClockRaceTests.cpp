// The same race on every display clock: a device at 20, 30, 60, 90, 120 or 144 frames a second,
// or at 60 with jitter and hitches, steps the same game for the same stick movements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineModules.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameClock.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/prefs/Prefs.h"
#include "game/GameTypes.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/RaceCountdown.h"
#include "game/frame/StartGame.h"
#include "game/player/BodyJumper.h"
#include "game/player/JoystickMover.h"
#include "game/race/FinishTrigger.h"
#include "game/race/WinnableCharacter.h"
#include "tests/support/SceneLookup.h"

namespace {

using engine::Vector2;
using engine::Vector3;

/// Stick values and jumps against game seconds since the race start.
struct Timeline {
    std::vector<std::pair<double, Vector2>> sticks;
    std::vector<double> jumps;

    Vector2 StickAt(double t) const {
        Vector2 stick(0, 1);
        for (const auto& [at, value] : sticks) {
            if (at > t + 1e-9) {
                break;
            }
            stick = value;
        }
        return stick;
    }
};

struct Outcome {
    bool playerFirst = false;
    /// The player's place among those through the finish when it crossed; 0: it never did.
    int place = 0;
    /// Game seconds from the start to the physics step in which the player crossed.
    double finishTime = 0;
    Vector3 finishAt;
};

/// Level 1-1 on a fresh headless engine, booted through the level loader.
class LevelOneOne {
public:
    LevelOneOne() : _engine(Config()) {
        engine::Log::SetConsole(false);
        engine::InstallModules(_engine);
        RegisterGameTypes(_engine.Types());
        engine::Prefs::SetInt(LevelLoader::LevelIndexPref, 0);
        _engine.Scenes().LoadSceneAsync("scenes/boot.scene.json");
        for (int i = 0; i < 600 && Level() == nullptr; ++i) {
            _engine.Step();
        }
        if (Level() == nullptr) {
            throw std::runtime_error("level 1-1 did not load");
        }
        _engine.StepSeconds(0.5);
    }
    ~LevelOneOne() { engine::Log::SetConsole(true); }

    engine::Engine& Engine() { return _engine; }
    engine::Scene& Scene() { return *Level(); }

    template <class T>
    T& Get(const std::string& path) {
        return engine::testing::ComponentIn<T>(Scene(), path);
    }

private:
    static engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.contentDir = KNOCKABOUT_CONTENT_DIR;
        return config;
    }
    engine::Scene* Level() { return _engine.Scenes().GetSceneByPath("scenes/levels/level1.scene.json"); }

    engine::Engine _engine;
};

/// Runs 1-1 from the start gate with frames from `clock`. With `record`, a steering controller
/// (the path's next corner, a jump before each link) writes the timeline, sampled every 0.1 s of
/// game time; otherwise the timeline is played as it stands.
Outcome Race(engine::FrameClock& clock, Timeline& timeline, bool record) {
    LevelOneOne level;
    auto& mover = level.Get<Rework::JoystickMover>("Player/Body");
    auto& jumper = level.Get<Rework::BodyJumper>("Player/Body");
    auto& player = level.Get<Rework::WinnableCharacter>("Player/Body");
    const engine::Transform& body = engine::testing::ObjectIn(level.Scene(), "Player/Body").GetTransform();
    const engine::NavMesh& mesh = *level.Get<engine::NavMeshSettings>("Navigation").Mesh();
    const std::vector<Vector3> links = mesh.LinkSegments();
    const Vector3 goal = engine::testing::ObjectIn(level.Scene(), "Finish").GetTransform().Position();
    Outcome outcome;
    int finishers = 0;
    const engine::TimeState& time = level.Engine().GetTime();
    const double start = time.gameTime;
    level.Get<FinishTrigger>("Finish").CharacterFinished.Add([&](Rework::WinnableCharacter& who) {
        ++finishers;
        if (&who == &player) {
            outcome.playerFirst = finishers == 1;
            outcome.place = finishers;
            outcome.finishAt = body.Position();
            outcome.finishTime = level.Engine().GetTime().fixedTime - start;  // the step that crossed
        }
    });
    level.Get<StartGame>("StartGame").StartLevel();
    std::size_t nextJump = 0;
    while (outcome.place == 0 && time.gameTime - start < 60) {
        const double t = time.gameTime - start;
        if (record && (timeline.sticks.empty() || t >= timeline.sticks.back().first + 0.1 - 1e-9)) {
            const std::vector<Vector3> path = jumper.InJump()
                                                  ? std::vector<Vector3>{}
                                                  : mesh.FindPath(body.Position(), goal + Vector3(0, 0, 6));
            for (std::size_t i = 0; i < path.size(); ++i) {
                Vector3 to = path[i] - body.Position();
                to.y = 0;
                const bool linkStart = std::any_of(links.begin(), links.end(), [&](const Vector3& end) {
                    return Vector3::Distance(end, path[i]) < 0.3f;
                });
                if (linkStart && to.Magnitude() < 1.5f && i + 1 < path.size()) {
                    timeline.jumps.push_back(t);
                    continue;
                }
                if (to.Magnitude() > 0.5f) {
                    const Vector3 stick = to.Normalized();
                    timeline.sticks.emplace_back(t, Vector2(stick.x, stick.z));
                    break;
                }
            }
        }
        mover.Input(timeline.StickAt(t));
        for (; nextJump < timeline.jumps.size() && timeline.jumps[nextJump] <= t + 1e-9; ++nextJump) {
            jumper.Jump();
        }
        level.Engine().Step(clock.Next());
    }
    return outcome;
}

struct ClockCase {
    const char* name;
    double fps;
    double jitter;
};

class FrameClockRace : public ::testing::TestWithParam<ClockCase> {};

// A timeline recorded at 60 Hz and played on another clock finishes the same race, in the same
// place. A stick change or a jump takes effect at the first frame at or after its time: on a
// fixed clock that is a physics step's worth at most and the races come out the same to the
// step (measured: 30, 60, 90 and 144 Hz exactly, 120 Hz 0.2 mm and 20 Hz 0.1 m apart sideways).
// On the jittered clock a 100 ms hitch holds a change back by up to five physics steps; the
// measured finish came 0.11 s later and 0.2 m aside, hence 0.15 s and 0.3 m.
TEST_P(FrameClockRace, AStickTimelineInGameTimeRunsTheSameRaceOnEveryClock) {
    Timeline timeline;
    engine::FrameClock sixty(60);
    const Outcome recorded = Race(sixty, timeline, true);
    ASSERT_TRUE(recorded.playerFirst) << "the recording run did not win";
    ASSERT_GT(timeline.sticks.size(), 100u);
    ASSERT_FALSE(timeline.jumps.empty());

    engine::FrameClock clock(GetParam().fps, GetParam().jitter, 11);
    const Outcome replayed = Race(clock, timeline, false);
    EXPECT_EQ(replayed.playerFirst, recorded.playerFirst);
    EXPECT_EQ(replayed.place, recorded.place);
    EXPECT_NEAR(replayed.finishTime, recorded.finishTime, 0.15);
    EXPECT_NEAR(replayed.finishAt.x, recorded.finishAt.x, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Clocks, FrameClockRace,
                         ::testing::Values(ClockCase{"Fixed30Hz", 30, 0}, ClockCase{"Fixed60Hz", 60, 0},
                                           ClockCase{"Fixed90Hz", 90, 0}, ClockCase{"Fixed120Hz", 120, 0},
                                           ClockCase{"Fixed144Hz", 144, 0},
                                           ClockCase{"Jittered60Hz", 60, 0.4}, ClockCase{"Fixed20Hz", 20, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A device at 15 frames a second still counts down in real time: several physics steps a frame.
TEST(SlowFrames, TheCountAfterStartTakesThreeSecondsAtFifteenFramesASecond) {
    LevelOneOne level;
    auto& mover = level.Get<Rework::JoystickMover>("Player/Body");
    const engine::TimeState& time = level.Engine().GetTime();
    std::optional<double> started;
    for (RaceCountdown* countdown : level.Engine().Scenes().FindAll<RaceCountdown>()) {
        countdown->Begin();
    }
    const double pressed = time.unscaledTime;
    ASSERT_FALSE(mover.Updating());
    while (!started && time.unscaledTime - pressed < 10) {
        level.Engine().Step(1.0 / 15);
        if (mover.Updating()) {
            started = time.unscaledTime - pressed;
        }
    }
    ASSERT_TRUE(started) << "the race did not start";
    EXPECT_NEAR(*started, 3.0, 1.0 / 15 + 1e-6);
    EXPECT_NEAR(time.gameTime, time.unscaledTime, 1e-3) << "game time fell behind the wall clock";
}

}  // namespace
