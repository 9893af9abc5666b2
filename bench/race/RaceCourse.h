#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/race/LinkedContent.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"

class StartGame;

namespace Rework {
class JoystickMover;
}

namespace racebench {

class StepCounter;

/// A headless engine with the game installed, racing on a flat bench course (generated under
/// "bench/" of a LinkedContent folder): the real player prefab and `racers - 1` real opponent
/// prefabs on a start grid, a gear zone over the grid, two cannons from the course prefabs that
/// fire the course's fruit bombs down the track at the racers, and the race pieces that run while
/// a race is on (start gate, level loader, placing, finish and fall triggers, finish box 300 m
/// away), and the level music piece that loads every sound cue at the start, as each level has. No
/// camera, UI or end screens: nothing is drawn.
class RaceCourse {
public:
    /// Which opponents race the player: the second generation's `prefabs/opponent.prefab.json` or
    /// the first generation's `prefabs/legacy-enemy.prefab.json` (Enemy on a navigation agent).
    enum class Opponents { SecondGeneration, FirstGeneration };

    /// Loads the course; throws std::runtime_error naming the problem when it does not load or
    /// logs an error.
    explicit RaceCourse(int racers, Opponents opponents = Opponents::SecondGeneration);
    ~RaceCourse();
    RaceCourse(const RaceCourse&) = delete;
    RaceCourse& operator=(const RaceCourse&) = delete;

    /// Presses start (puppets on, movers on, agents sent off, cannons firing) and runs
    /// `warmFrames` frames; throws std::runtime_error when the start fails.
    void Start(int warmFrames);
    /// One game frame: the player's stick held forward, then `Engine::Step()`.
    void Frame();

    engine::Engine& GetEngine() { return *_engine; }
    int Racers() const { return _racers; }
    /// Physics steps run since loading.
    int PhysicsSteps() const;
    /// Fruit bombs alive now.
    int LiveBombs() const;
    /// Rigid bodies in the scene now (racers' capsules and ragdolls, bombs).
    int Bodies() const;
    /// Puppets in active mode (simulated or resting, not kinematic), of all those knocked down
    /// (dead), and those resting (nothing within reach).
    struct Puppets {
        int active = 0;
        int down = 0;
        int resting = 0;
    };
    Puppets PuppetStates() const;  ///< counted now
    /// Joints built in the physics world (the ragdolls').
    int Joints() const;
    /// Components of all loaded scenes, active or not: what each update pass of a frame walks.
    int Components() const;
    /// Empty while the race runs as it should (nothing logged as an error, both cannons firing,
    /// bombs flying, every puppet active, the player and most opponents 5 m on); else what is wrong.
    std::string CheckRunning() const;

private:
    static std::string SceneText(int racers, Opponents opponents);
    void Load();
    void Require(bool condition, const std::string& problem) const;

    int _racers;
    Opponents _opponents;
    LinkedContent _content;
    engine::LogCapture _log;
    std::unique_ptr<engine::Engine> _engine;
    StartGame* _startGame = nullptr;
    Rework::JoystickMover* _mover = nullptr;
    StepCounter* _steps = nullptr;
    std::vector<engine::Ref<engine::Rigidbody>> _capsules;  ///< player first, then the opponents
    std::vector<engine::Vector3> _starts;
};

}  // namespace racebench
