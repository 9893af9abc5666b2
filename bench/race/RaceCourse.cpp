/*
 * Writes a race course as scene JSON into a scratch content folder, loads it in its own engine and
 * runs it one frame at a time while the player is steered forward. Everything the scene needs is
 * generated as text first; loading then looks up the start gate, the player's mover and each
 * racer's body by path and keeps them for later frames. The order is construct, start once, then
 * step frames. The counts and the final check read the live scene, so they describe the frame
 * stepped last.
 */
#include "bench/race/RaceCourse.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/EngineModules.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/puppet/PuppetController.h"
#include "game/GameTypes.h"
#include "game/frame/StartGame.h"
#include "game/hazards/Cannon.h"
#include "game/hazards/FruitBomb.h"
#include "game/player/JoystickMover.h"

namespace racebench {

/// Counts the physics steps (one FixedUpdate per step), so the bare world can take as many.
class StepCounter : public engine::Component {
public:
    // A running total from the moment Load adds the component. Readers subtract an earlier value
    // to get the steps of one frame: 100 before and 101 after means one step, and no difference
    // means the frame took none.
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

namespace {

// The same string names the file written, the scene requested, the loaded scene looked up and the
// single entry of the generated level list, so these four uses must stay in agreement.
constexpr const char* ScenePath = "bench/race.scene.json";
constexpr float FinishZ = 300;  // far enough that nobody finishes while a benchmark runs
// Eight columns at a spacing of 2 cover x from -7 to 7, centred on the track. The -7 is written
// out in GridPosition, so changing either number needs a new left edge there, and the row must
// still fit the floor's width of 30.
constexpr int GridColumns = 8;
constexpr float GridSpacing = 2;
constexpr float RowSpacing = 2.5f;
// A limit in engine frames, not seconds: a load that never finishes ends in an exception instead
// of hanging the benchmark.
constexpr int MaxLoadFrames = 30;

/// The course's fruit bomb prefabs (content paths of prefabs/course/fruit-*.prefab.json), sorted.
std::vector<std::string> FruitPrefabPaths() {
    std::vector<std::string> paths;
    const std::filesystem::path folder = std::filesystem::path(KNOCKABOUT_CONTENT_DIR) / "prefabs/course";
    // With the error code passed in, a folder that cannot be opened gives an empty iteration
    // rather than an exception, and so ends in the same "no fruit bomb prefabs" error as a folder
    // without matches.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("fruit-") && name.ends_with(".prefab.json")) {
            paths.push_back("prefabs/course/" + name);
        }
    }
    if (paths.empty()) {
        throw std::runtime_error("no fruit bomb prefabs (prefabs/course/fruit-*.prefab.json) in the content");
    }
    // Directory order is unspecified; sorting gives the cannons' bomb list the same order on every
    // machine and run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Formats a JSON array, the form in which the scene text takes positions and sizes.
std::string Vec(float x, float y, float z) {
    std::ostringstream out;
    out << '[' << x << ", " << y << ", " << z << ']';
    return out.str();
}

/// The player in front of the middle of the grid, opponents in rows of eight behind it.
engine::Vector3 GridPosition(int index) {
    if (index == 0) {
        return {0, 0.05f, 1.5f};
    }
    // Opponents count from 1, slots from 0. Opponent 10 is slot 9: column 1 and row 1, so x is -7
    // + 2 = -5 and z is -1.5 - 2.5 = -4.
    const int slot = index - 1;
    return {-7.0f + GridSpacing * static_cast<float>(slot % GridColumns), 0.05f,
            -1.5f - RowSpacing * static_cast<float>(slot / GridColumns)};
}

// Every entry starts with its own comma, so this text must follow at least one object in the list.
// The ids it refers to (startGame, finish, finishBox) are defined by SceneText, and Load finds the
// racers again by the names given here.
std::string RacerObjects(int racers, RaceCourse::Opponents opponents) {
    std::ostringstream out;
    for (int i = 0; i < racers; ++i) {
        const engine::Vector3 at = GridPosition(i);
        if (i == 0) {
            out << R"(,
  {"prefab": "prefabs/player.prefab.json", "id": "player", "name": "player", "position": )"
                << Vec(at.x, at.y, at.z) << R"(,
   "overrides": {"Body:Rework.PlayerSetup": {"_startGame": {"ref": "startGame"}}}})";
        } else if (opponents == RaceCourse::Opponents::FirstGeneration) {
            out << R"(,
  {"prefab": "prefabs/legacy-enemy.prefab.json", "id": "opponent)"
                << i << R"(", "name": "opponent)" << i << R"(", "position": )" << Vec(at.x, at.y, at.z)
                << R"(,
   "overrides": {"Enemy": {"_finish": {"ref": "finish"}}}})";
        } else {
            out << R"(,
  {"prefab": "prefabs/opponent.prefab.json", "id": "opponent)"
                << i << R"(", "name": "opponent)" << i << R"(", "position": )" << Vec(at.x, at.y, at.z)
                << R"(,
   "overrides": {"Body:Rework.EnemySetup": {"_startGame": {"ref": "startGame"}, "_finishBox": {"ref": "finishBox"}}}})";
        }
    }
    return out.str();
}

/// The first T on the object at `path` of `scene`; throws when either is missing.
template <class T>
T& ComponentAt(const engine::Scene& scene, const std::string& path) {
    // A missing object and a missing component end in the same error, which names the path, so a
    // renamed prefab child shows up while loading and not as a null pointer in a later frame.
    engine::GameObject* object = scene.Find(path);
    T* component = object != nullptr ? object->GetComponent<T>() : nullptr;
    if (component == nullptr) {
        throw std::runtime_error("the bench course has no " + path + " with the expected component");
    }
    return *component;
}

}  // namespace

std::string RaceCourse::SceneText(int racers, Opponents opponents) {
    // Index `racers` is one place past the last racer, so its row is never in front of the last
    // one used. For 8 racers it is z = -1.5: the floor starts at -7.5, is 327.5 long and ends at
    // 320, 20 beyond the finish.
    const float back = GridPosition(racers).z - 6;
    const float length = FinishZ + 20 - back;
    // The speed zone reaches from that row to z = 4, ahead of the player at 1.5. With 8 racers it
    // is 5.5 deep and centred on z = 1.25.
    const float gridDepth = 4 - GridPosition(racers).z;
    std::ostringstream out;
    // The start gate reports the level start through the running loader; this is its only level.
    out << R"({"objects": [
  {"id": "loader", "components": [{"type": "LevelLoader", "fields": {"_levelsContainer": {"asset": "bench/levels.asset.json"}}}]},
  {"id": "floor", "layer": "Ground", "position": )"
        << Vec(0, -0.5f, back + length / 2) << R"(, "components": [
    {"type": "engine.BoxCollider", "fields": {"_size": )"
        << Vec(30, 1, length) << R"(}}]},
  {"id": "navigation", "components": [{"type": "engine.NavMeshSettings", "fields": {"_walkableLayers": ["Ground"],
    "_agentRadius": 0.5, "_agentHeight": 2, "_maxClimb": 0.4, "_maxSlope": 45, "_cellSize": 0.2, "_cellHeight": 0.1}}]},
  {"id": "startGame", "components": [{"type": "StartGame", "fields": {"_startablesGameObjects": [{"ref": "cannons"}]}}]},
  {"id": "zoneStart", "layer": "Trigger", "position": )"
        << Vec(0, 1, 4 - gridDepth / 2) << R"(, "components": [
    {"type": "engine.BoxCollider", "fields": {"_isTrigger": true, "_size": )"
        << Vec(30, 2, gridDepth) << R"(}},
    {"type": "Rework.GearChangingZone", "fields": {"_agentsSpeed": 5, "_boxCollider": {"ref": "zoneStart"}}}]},
  {"id": "finish", "layer": "Trigger", "position": )"
        << Vec(0, 1, FinishZ) << R"(, "components": [
    {"type": "engine.BoxCollider", "fields": {"_isTrigger": true, "_size": [30, 2, 1]}}, {"type": "FinishTrigger"}]},
  {"id": "finishBox", "position": )"
        << Vec(0, 0, FinishZ + 6)
        << R"(, "components": [{"type": "Rework.FinishBox", "fields": {"_size": [6, 1, 3]}}]},
  {"id": "fall", "layer": "Trigger", "position": [0, -10, 150], "components": [
    {"type": "engine.BoxCollider", "fields": {"_isTrigger": true, "_size": [400, 2, 800]}}, {"type": "Rework.FallTrigger"}]},
  {"id": "music", "components": [{"type": "Rework.LevelMusic"}]},
  {"id": "placeLabel", "components": [{"type": "engine.Text", "fields": {"_text": "-"}}]},
  {"id": "place", "components": [{"type": "RunnerPlace", "fields": {"_placeText": {"ref": "placeLabel"}, "_finish": {"ref": "finish"}}}]},
  {"id": "fruits", "components": [{"type": "FruitPrefabs", "fields": {"_initBomb": [)";
    const std::vector<std::string> fruits = FruitPrefabPaths();
    for (std::size_t i = 0; i < fruits.size(); ++i) {
        out << (i > 0 ? ", " : "") << R"({"asset": ")" << fruits[i] << R"("})";
    }
    // Both cannons stand beside the track 45 m ahead, facing back down it and slightly inwards.
    out << R"(]}}]},
  {"id": "cannons", "components": [{"type": "CannonActivator"}], "children": [
    {"prefab": "prefabs/course/cannon.prefab.json", "id": "cannonLeft", "position": [-8, 0, 45], "rotation": [0, 160, 0]},
    {"prefab": "prefabs/course/cannon.prefab.json", "id": "cannonRight", "position": [8, 0, 45], "rotation": [0, 200, 0]}]})"
        << RacerObjects(racers, opponents) << "\n]}\n";
    return out.str();
}

// Both files must exist before the scene is loaded, because the scene's loader object refers to
// the level list. The modules and game types are registered before Load since the scene names its
// components by type.
RaceCourse::RaceCourse(int racers, Opponents opponents) : _racers(racers), _opponents(opponents) {
    engine::Log::SetConsole(false);
    _content.Write(ScenePath, SceneText(racers, opponents));
    _content.Write("bench/levels.asset.json", std::string(R"({"type": "LevelsContainer", "fields": {
  "_scenesForPreload": [], "_levels": [")") + ScenePath +
                                                  R"("]}})");
    _engine = std::make_unique<engine::Engine>(_content.Config());
    engine::InstallModules(*_engine);
    RegisterGameTypes(_engine->Types());
    Load();
}

RaceCourse::~RaceCourse() {
    _engine.reset();  // the scene goes before the folder it came from
    engine::Log::SetConsole(true);
}

// The message is an ordinary argument, built even when the condition holds, so whatever it is made
// of must be valid on success too.
void RaceCourse::Require(bool condition, const std::string& problem) const {
    if (!condition) {
        throw std::runtime_error(problem);
    }
}

void RaceCourse::Load() {
    // The operation advances only as the engine is stepped, so the loop both waits for it and
    // drives it.
    auto load = _engine->Scenes().LoadSceneAsync(ScenePath);
    for (int i = 0; i < MaxLoadFrames && !load->IsDone(); ++i) {
        _engine->Step();
    }
    Require(load->IsDone() && !load->Failed(), "the bench course did not load: " + load->Error());
    _engine->Step();  // the loader, the bomb templates and the start gate start
    // A load can finish without failing and still log errors, for example from a component's
    // start. Such a course would give figures for a broken race, so it is refused here.
    for (const engine::LogLine& line : _log.Lines()) {
        Require(line.level != engine::LogLevel::Error, "loading the bench course logged: " + line.text);
    }
    const engine::Scene* scene = _engine->Scenes().GetSceneByPath(ScenePath);
    Require(scene != nullptr, "the bench course is not among the loaded scenes");
    _startGame = &ComponentAt<StartGame>(*scene, "startGame");
    _mover = &ComponentAt<Rework::JoystickMover>(*scene, "player/Body");
    // Added after the loading frames, so those are not counted. The floor serves as host because
    // it is part of the course for the whole race.
    _steps = &ComponentAt<engine::BoxCollider>(*scene, "floor").GetGameObject().AddComponent<StepCounter>();
    for (int i = 0; i < _racers; ++i) {
        const std::string racer = i == 0 ? "player" : "opponent" + std::to_string(i);
        // A first-generation opponent's capsule is on its root, a second-generation one's on "Body".
        const bool bodyOnRoot = i > 0 && _opponents == Opponents::FirstGeneration;
        engine::Rigidbody& capsule =
            ComponentAt<engine::Rigidbody>(*scene, bodyOnRoot ? racer : racer + "/Body");
        // `_capsules` and `_starts` run in parallel with the player at index 0; CheckRunning
        // compares them entry by entry to see how far each racer came.
        _capsules.emplace_back(&capsule);
        _starts.push_back(capsule.Position());
    }
}

// The exception is thrown again with the failing stage in front, since the benchmark reports only
// its text. The warm-up uses the same Frame as the measurement, so the player is already running
// when timing begins.
void RaceCourse::Start(int warmFrames) {
    try {
        _startGame->StartLevel();
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("pressing start failed: ") + error.what());
    }
    for (int i = 0; i < warmFrames; ++i) {
        Frame();
    }
}

void RaceCourse::Frame() {
    // The stick is pushed forward before the step, so that this frame's update already sees it.
    _mover->Input({0, 1});
    _engine->Step();
}

int RaceCourse::PhysicsSteps() const {
    return _steps->steps;
}

int RaceCourse::LiveBombs() const {
    return static_cast<int>(_engine->Scenes().FindAll<FruitBomb>().size());
}

int RaceCourse::Bodies() const {
    return static_cast<int>(_engine->Scenes().FindAll<engine::Rigidbody>().size());
}

// The three counts are independent, and one puppet can add to several of them; they need not sum
// to the number of racers.
RaceCourse::Puppets RaceCourse::PuppetStates() const {
    Puppets puppets;
    for (const engine::PuppetController* puppet : _engine->Scenes().FindAll<engine::PuppetController>()) {
        puppets.active += puppet->Mode() == engine::PuppetMode::Active ? 1 : 0;
        puppets.down += puppet->State() == engine::PuppetState::Dead ? 1 : 0;
        puppets.resting += puppet->IsResting() ? 1 : 0;
    }
    return puppets;
}

// Joints that are not built are left out, because the total is compared with the number of joints
// the bare world holds.
int RaceCourse::Joints() const {
    const auto joints = _engine->Scenes().FindAll<engine::Joint>();
    return static_cast<int>(std::count_if(joints.begin(), joints.end(),
                                          [](const engine::Joint* joint) { return joint->IsBuilt(); }));
}

int RaceCourse::Components() const {
    return static_cast<int>(_engine->Scenes().FindAll<engine::Component>(true).size());
}

// Returns the first problem found, or an empty string for a race in full swing. It is meant for
// after the warm-up: on a fresh course the cannons, bombs and distances would all fail it.
std::string RaceCourse::CheckRunning() const {
    for (const engine::LogLine& line : _log.Lines()) {
        if (line.level == engine::LogLevel::Error) {
            return "the race logged: " + line.text;
        }
    }
    const auto cannons = _engine->Scenes().FindAll<Cannon>();
    if (cannons.size() != 2 || !cannons[0]->IsFire() || !cannons[1]->IsFire()) {
        return "the two cannons are not firing";
    }
    if (const int active = PuppetStates().active; active != _racers) {
        return std::to_string(active) + " of " + std::to_string(_racers) + " puppets are active";
    }
    if (LiveBombs() == 0) {
        return "no fruit bombs are flying";
    }
    int moved = 0;
    for (std::size_t i = 0; i < _capsules.size(); ++i) {
        const engine::Rigidbody* capsule = _capsules[i].Get();
        // A body that is gone counts as not moved. For the player, starting near z = 1.5, the test
        // means passing about 6.5, and failing it ends the check at once whatever the others did.
        if (capsule != nullptr && capsule->Position().z > _starts[i].z + 5) {
            ++moved;
        } else if (i == 0) {
            return "the player did not run forward";
        }
    }
    // Bombs may knock a few racers over for a while, but the field must be on its way.
    if (moved * 4 < _racers * 3) {
        return std::to_string(moved) + " of " + std::to_string(_racers) + " racers moved 5 m";
    }
    return {};
}

}  // namespace racebench
