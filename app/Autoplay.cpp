#include "Autoplay.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "AutoplaySupport.h"
#include "DriverSight.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "game/common/VectorExtensions.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/RaceCountdown.h"
#include "game/hazards/PunchableCharacter.h"
#include "game/legacy/characters/Player.h"
#include "game/legacy/runner/PlayerMove.h"
#include "game/legacy/runner/StickInput.h"
#include "game/player/BodyJumper.h"
#include "game/player/GroundChecker.h"
#include "game/player/Joystick.h"
#include "game/player/JoystickMover.h"
#include "game/player/PlayerSetup.h"
#include "game/player/RemappedJoystick.h"
#include "game/race/FinishTrigger.h"
#include "game/race/IRacer.h"
#include "game/race/RunnerPlace.h"
#include "game/race/WinnableCharacter.h"
#include "game/shop/Coins.h"
#include "game/shop/EndScreenFillCoins.h"
#include "game/shop/SkinChanger.h"

using autoplay::Centre;
using autoplay::FirstLive;
using autoplay::Live;
using engine::Vector2;
using engine::Vector3;

namespace {

/// Metres within which a path corner matches an off-mesh link's end (Detour snaps the link's
/// start onto the surface within the link radius).
constexpr float LinkMatchRadius = 0.75f;

// Horizontal distance: height is dropped, so a point straight above another is at distance 0.
float Flat(Vector3 a, Vector3 b) {
    return VectorExtensions::ToXZ(a - b).Magnitude();
}

/// `v` flattened onto the horizontal plane.
Vector3 Level(Vector3 v) {
    return {v.x, 0, v.z};
}

bool SameRect(const engine::PixelRect& a, const engine::PixelRect& b) {
    // Half a pixel absorbs rounding in the layout; a button still sliding in moves further than
    // this per frame or is caught by the wait that follows.
    constexpr float Slack = 0.5f;
    return std::fabs(a.x - b.x) < Slack && std::fabs(a.y - b.y) < Slack &&
           std::fabs(a.width - b.width) < Slack && std::fabs(a.height - b.height) < Slack;
}

/// Whether a press on `object` reaches a handler (pointer handlers are looked up towards the root).
bool TakesPress(const engine::GameObject& object) {
    // A graphic that is merely drawn, with no handler on it or above it, does not count, so a tap
    // may land on it.
    return object.GetComponentInParent<engine::IPointerDownHandler>() != nullptr ||
           object.GetComponentInParent<engine::IPointerClickHandler>() != nullptr;
}

/// Whether corners `a` then `b` are the two ends of one of the links (pairs of end points).
bool CrossesLink(Vector3 a, Vector3 b, const std::vector<Vector3>& links) {
    const auto near = [](Vector3 p, Vector3 q) {
        // The height check keeps a corner from matching a link that passes above or below it,
        // which the flat distance alone would allow.
        return Flat(p, q) <= LinkMatchRadius && std::fabs(p.y - q.y) <= 1.5f;
    };
    // End points come in pairs, 0 with 1, 2 with 3, and a link counts in both directions. The
    // bound `i + 1` keeps an unpaired last point or an empty list from being read past its end.
    for (std::size_t i = 0; i + 1 < links.size(); i += 2) {
        if ((near(a, links[i]) && near(b, links[i + 1])) || (near(a, links[i + 1]) && near(b, links[i]))) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The skill's random numbers start from the engine's configured seed, which is what lets the
// driver's mistakes repeat from run to run.
Autoplay::Autoplay(engine::Engine& engine, RaceReport& report, float skill, bool drives)
    : _engine(engine), _report(report), _skill(skill, engine.Config().seed), _drives(drives) {}

// The finish handlers capture `this`, so they have to come off a trigger that outlives the driver.
// A trigger already gone gives null and needs nothing.
Autoplay::~Autoplay() {
    if (FinishTrigger* finish = _race.finish.Get()) {
        finish->CharacterFinished.Remove(_race.finishHandler);
        finish->FirstGenerationFinished.Remove(_race.firstGenerationHandler);
    }
}

void Autoplay::Tick() {
    _now = _engine.GetTime().gameTime;
    // The second half of TapButton: a button finger put down in the last tick is lifted here,
    // before any phase can put it down again.
    if (_buttonFinger.down) {
        Queue(_buttonFinger, false, _buttonFinger.position);
    }
    AdvanceJumpTaps();
    // The player's reference goes empty when the level is replaced. EndRace then clears the old
    // race before Seek looks for another, and a race found here falls through to its PreRace step
    // in the same tick.
    if (!_race.player) {
        if (_phase != Phase::Seeking) {
            EndRace();
        }
        if (!Seek()) {
            if (_drives) {
                Shop();
            }
            return;
        }
    }
    switch (_phase) {
        case Phase::Seeking:
            break;
        case Phase::PreRace:
            PreRace();
            break;
        case Phase::Starting:
            Starting();
            break;
        case Phase::Racing:
            Racing();
            break;
        case Phase::EndScreen:
            EndScreen();
            break;
        case Phase::Leaving:
            Leaving();
            break;
    }
}

void Autoplay::Finish() {
    // The `reported` flag keeps a race that the end screen has already reported from being entered
    // twice.
    if (_race.decided && !_race.reported) {
        Report();
    }
}

// Looks for a PlayerSetup first and for a first-generation Player after that, and takes the first
// one whose race is still open. Skipping decided ones matters because the old level's player can
// still be live for a while, and would otherwise be taken up again as a new race.
bool Autoplay::Seek() {
    for (Rework::PlayerSetup* setup : Live<Rework::PlayerSetup>(_engine, nullptr)) {
        auto* outcome = setup->GetComponent<Rework::WinnableCharacter>();
        if (!setup->Wired() || outcome == nullptr || outcome->TriggeredOnce()) {
            continue;  // not a player, or the leftover of a decided race
        }
        Begin(*setup, *outcome);
        return true;
    }
    for (Player* player : Live<Player>(_engine, nullptr)) {
        const auto* input = player->GetComponent<StickInput>();
        if (input == nullptr || player->GetComponent<PlayerMove>() == nullptr || player->RaceOver()) {
            continue;
        }
        Begin(*player, *player);
        return true;
    }
    return false;
}

void Autoplay::Begin(engine::Component& player, IRacer& outcome) {
    // Handlers of the previous race must be off by now, since this drops their ids. EndRace sees
    // to that before Tick calls Seek again.
    _race = Race{};
    _race.player = engine::Ref<engine::Component>(&player);
    _race.outcome = engine::RefToInterface<IRacer>(&outcome);
    _race.scene = player.GetGameObject().GetScene();
    _race.record.scene = _race.scene != nullptr ? _race.scene->Name() : std::string();
    if (const LevelLoader* loader = LevelLoader::Instance()) {
        _race.record.level = loader->CurrentLevelIndex();
    }
    if (FinishTrigger* finish = FirstLive<FinishTrigger>(_engine, _race.scene)) {
        _race.finish = engine::Ref<FinishTrigger>(finish);
        // Each race has its own generation number, captured by both handlers; the second one
        // reuses the number raised here. EndRace raises it again, so a handler that still fires
        // for an old race returns without touching the new one.
        _race.finishHandler = finish->CharacterFinished.Add(
            [this, generation = ++_generation](Rework::WinnableCharacter& character) {
                // The first finisher settles the race: once `someoneFinished` is set, later
                // arrivals from either event change nothing.
                if (generation != _generation || _race.someoneFinished) {
                    return;
                }
                _race.someoneFinished = true;
                _race.playerFinishedFirst = &character == _race.outcome.Get();
            });
        _race.firstGenerationHandler =
            finish->FirstGenerationFinished.Add([this, generation = _generation](ICharacter& character) {
                if (generation != _generation || _race.someoneFinished) {
                    return;
                }
                _race.someoneFinished = true;
                // Both sides are compared as ICharacter pointers, since the event passes that type
                // while the race keeps the player as an IRacer.
                _race.playerFinishedFirst = &character == static_cast<ICharacter*>(_race.outcome.Get());
            });
    }
    _phase = Phase::PreRace;
    _shop.reset();
}

// Order matters: the report and the handler removal read `_race`, so both come before it is
// replaced. Fingers are lifted too, because one left down would carry over into the next level as
// a held touch.
void Autoplay::EndRace() {
    if (_race.decided && !_race.reported) {
        Report();
    }
    ReleaseJoystick();
    if (FinishTrigger* finish = _race.finish.Get()) {
        finish->CharacterFinished.Remove(_race.finishHandler);
        finish->FirstGenerationFinished.Remove(_race.firstGenerationHandler);
    }
    ++_generation;
    _race = Race{};
    // Stops a double tap halfway through. AdvanceJumpTaps will no longer lift its finger, so that
    // is done here.
    _jumpStep = -1;
    if (_tapFinger.down) {
        Queue(_tapFinger, false, _tapFinger.position);
    }
    _phase = Phase::Seeking;
}

void Autoplay::PreRace() {
    if (_race.outcome->RaceOver()) {
        Decide();  // decided before the start (e.g. a fall while waiting)
        return;
    }
    if (!_drives) {
        Starting();  // the race begins when the player taps start
        return;
    }
    if (_race.shopTapAt >= 0 && _now - _race.shopTapAt < 3.0) {
        return;  // the shop is loading (a level run without the level loader stays)
    }
    if (_race.shopTapAt < 0 && WantsShop()) {
        engine::Button* shop = ReadyButton("ShopButton");
        if (WaitedFor(shop != nullptr, StartPause)) {
            TapButton(*shop);
            _race.shopTapAt = _now;
            _wonSinceShop = false;  // once per win, even when the shop does not open
            _race.clickableSince = -1;
        }
        return;
    }
    engine::Button* start = ReadyButton("StartButton");
    if (WaitedFor(start != nullptr, StartPause)) {
        TapButton(*start);
        ++_startTaps;
        _race.startTapAt = _now;
        _phase = Phase::Starting;
    }
}

bool Autoplay::PastStartTap() const {
    // A first-generation player's stick input takes any new finger as a tap, so the joystick
    // press must come after the double-tap window the start tap opened, or it reads as a jump.
    const auto* input = _race.player->GetComponent<StickInput>();
    // Players without a StickInput have no such window, so they pass at once. The small term keeps
    // a rounding error from letting the press through exactly on the limit.
    return input == nullptr || _now - _race.startTapAt > input->DoubleTapDelay() + 1e-6;
}

bool Autoplay::PlayerRuns() const {
    // Which component the player carries decides the generation, here and in the two checks below.
    // Callers must hold a live `_race.player`, which Tick checks before it runs a phase.
    if (const auto* mover = _race.player->GetComponent<Rework::JoystickMover>()) {
        return mover->Updating();
    }
    const auto* player = _race.player->GetComponent<Player>();
    return player != nullptr && player->IsMoving();
}

bool Autoplay::PlayerDown() const {
    if (const auto* punchable = _race.player->GetComponent<Rework::PunchableCharacter>()) {
        return punchable->ReactOnGetUp();
    }
    const auto* player = _race.player->GetComponent<Player>();
    return player != nullptr && player->IsLying();
}

bool Autoplay::PlayerInJump() const {
    if (const auto* jumper = _race.player->GetComponent<Rework::BodyJumper>()) {
        return jumper->InJump();
    }
    const auto* runner = _race.player->GetComponent<PlayerMove>();
    // A player with neither a BodyJumper nor a PlayerMove counts as jumping, which keeps MaybeJump
    // from tapping for it.
    return runner == nullptr || !runner->IsGrounded();
}

void Autoplay::Starting() {
    if (PlayerRuns() || _race.outcome->RaceOver()) {
        _race.startedAt = _now;
        _phase = Phase::Racing;
        ++_racesStarted;
        Racing();
        return;
    }
    const RaceCountdown* countdown = Cached(_race.countdown);
    if (countdown != nullptr && countdown->Counting()) {
        return;  // the race starts on GO
    }
    if (_now - _race.startTapAt > 2.0) {
        _race.clickableSince = -1;  // the tap did not start the race: try again
        _phase = Phase::PreRace;
    }
}

void Autoplay::Racing() {
    // Both watchers run before the end of the race is checked, so a knock-down or footing from the
    // deciding tick is already stored when Decide asks LostAt.
    WatchKnockDowns();
    WatchFooting();
    if (_race.outcome->RaceOver()) {
        Decide();
        return;
    }
    if (_drives) {
        Steer();
    }
}

void Autoplay::WatchKnockDowns() {
    const bool down = PlayerDown();
    const Vector3 body = _race.player->GetTransform().Position();
    auto& knockdowns = _race.record.knockdowns;
    if (down && !_race.down) {
        knockdowns.push_back(
            {_sight.ObstacleAt(_race.scene, body, true), body.z, _now - _race.startedAt, {}});
    } else if (!down && _race.down && !knockdowns.empty()) {
        knockdowns.back().upAt = body.z;  // the get-up has placed the body where it stands up
    }
    _race.down = down;
}

void Autoplay::WatchFooting() {
    const auto* ground = _race.player->GetComponent<Rework::GroundChecker>();
    // Updated on the ground only, so during a fall it keeps the spot the player left. A player
    // without a GroundChecker never sets it, and LostAt then uses the current position.
    if (ground != nullptr && ground->OnGround()) {
        _race.lastFooting = _race.player->GetTransform().Position();
    }
}

std::string Autoplay::LostAt() const {
    const auto& knockdowns = _race.record.knockdowns;
    if (!_race.record.fell) {
        return knockdowns.empty() ? "outrun" : knockdowns.front().by;
    }
    // A fall follows a throw off the course, or a take-off that came short, or a step off an edge.
    constexpr double Recent = 4;
    if (!knockdowns.empty() && _now - _race.startedAt - knockdowns.back().seconds < Recent) {
        return knockdowns.back().by;
    }
    if (_race.takeOff && _now - _race.lastJumpAt < Recent) {
        return _sight.ObstacleAt(_race.scene, *_race.takeOff, false);
    }
    // Where the player last stood, steered or not: the fall volume lies far below the course.
    const Vector3 left = _race.lastFooting.value_or(_race.player->GetTransform().Position());
    return _sight.ObstacleAt(_race.scene, left, false);
}

// Turns the state of the race into its record and moves on to the end screen. A race that is over
// with no finisher seen counts as a fall; one where someone else came first is a plain loss.
void Autoplay::Decide() {
    _race.decided = true;
    _race.decidedAt = _now;
    ++_decided;
    _race.record.won = _race.someoneFinished && _race.playerFinishedFirst;
    // Before the start `startedAt` is still 0, so the subtraction would give the whole game time
    // as the race's length.
    _race.record.seconds = _phase == Phase::PreRace ? 0 : _now - _race.startedAt;
    _race.record.fell = !_race.someoneFinished;
    if (!_race.record.won) {
        _race.record.lostAt = LostAt();
    }
    const RunnerPlace* place = FirstLive<RunnerPlace>(_engine, _race.scene);
    // INT_MAX is not taken as a place. A win without a usable place is entered as first, and a
    // loss keeps the record's default.
    if (place != nullptr && place->LastPlace() != INT_MAX) {
        _race.record.place = place->LastPlace();
    } else if (_race.record.won) {
        _race.record.place = 1;
    }
    if (const auto* skin = FirstLive<PlayerSkinChanger>(_engine, _race.scene)) {
        _race.record.skin = skin->ShownSkin();
    }
    ReleaseJoystick();
    _race.clickableSince = -1;
    _phase = Phase::EndScreen;
}

void Autoplay::EndScreen() {
    // Asked for on every tick, even while the coins still count, because ReadyButton compares the
    // button's place with that of its previous call.
    engine::Button* button = ReadyButton(_race.record.won ? "NextButton" : "RestartButton");
    const bool counted = !_race.record.won || CoinsCounted() || _now - _race.decidedAt > CoinWaitLimit;
    if (!_drives) {
        if (counted) {  // the balance the report holds is the one after the count-up
            Report();
            _phase = Phase::Leaving;
        }
        return;
    }
    if (WaitedFor(button != nullptr && counted, EndScreenPause)) {
        // The report comes before the tap, since the tap may replace the level and the record with
        // it.
        Report();
        TapButton(*button);
        _race.leftAt = _now;
        _phase = Phase::Leaving;
    }
}

void Autoplay::Leaving() {
    // The level is replaced once the tap lands; a tap that was lost is repeated a few times (a
    // scene run without the level loader never leaves).
    if (!_drives || _now - _race.leftAt < 3.0 || _race.retaps >= MaxRetaps) {
        return;
    }
    if (engine::Button* button = ReadyButton(_race.record.won ? "NextButton" : "RestartButton")) {
        TapButton(*button);
        _race.leftAt = _now;
        ++_race.retaps;
    }
}

void Autoplay::Report() {
    // Set before the entry is added, so a failed one is logged as a warning and not tried again.
    _race.reported = true;
    _race.record.coins = Coins::StoredBalance();
    // Stays set over later losses until PreRace taps the shop button, so a win followed by a loss
    // still leads to the shop.
    _wonSinceShop = _wonSinceShop || _race.record.won;
    engine::Log::Notice(RaceLine(_race.record));
    std::string error;
    if (!_report.Add(_race.record, error)) {
        engine::Log::Warning("race report: " + error);
    }
}

// Needs two calls in a row: the first stores the button's rect, the next finds it unchanged within
// half a pixel. The first interactable button of that name settles the answer; if it moves or is
// covered at its centre, no other is tried. One stored rect serves all names, so switching buttons
// costs an extra tick.
engine::Button* Autoplay::ReadyButton(const char* name) {
    for (engine::Button* button : Live<engine::Button>(_engine, _race.scene)) {
        const auto* rect = button->GetComponent<engine::RectTransform>();
        if (button->Name() != name || !button->Interactable() || rect == nullptr) {
            continue;
        }
        const engine::PixelRect now = rect->ScreenRect();
        const bool still = _race.buttonRect && SameRect(*_race.buttonRect, now);
        _race.buttonRect = now;
        if (still && Hits(Centre(now), button->GetGameObject())) {
            return button;
        }
        return nullptr;
    }
    // Forgets the place, so a button that vanishes and returns has to be seen at rest again.
    _race.buttonRect.reset();
    return nullptr;
}

// True once `ready` has held without a break for `pause` seconds. With a pause of 0.5 and a button
// ready from 10.0, it turns true at 10.5; a single tick of not ready at 10.3 starts the wait
// again. One timer serves all buttons, with -1 for not running.
bool Autoplay::WaitedFor(bool ready, double pause) {
    if (!ready) {
        _race.clickableSince = -1;
        return false;
    }
    if (_race.clickableSince < 0) {
        _race.clickableSince = _now;
    }
    return _now - _race.clickableSince + 1e-9 >= pause;
}

// A level with no count-up at all counts as finished, so the end screen does not wait for it.
bool Autoplay::CoinsCounted() const {
    for (const EndScreenFillCoins* fill : Live<EndScreenFillCoins>(_engine, _race.scene)) {
        if (!fill->CountFinished()) {
            return false;
        }
    }
    return true;
}

// Only the press is queued; Tick lifts the finger next time. The button must have a RectTransform,
// as those from ReadyButton do.
void Autoplay::TapButton(const engine::Button& button) {
    const auto* rect = button.GetComponent<engine::RectTransform>();
    Queue(_buttonFinger, true, Centre(rect->ScreenRect()));
}

template <class T>
T* Autoplay::Cached(engine::Ref<T>& cache) {
    // A component that was disabled is dropped as well as one that was destroyed. If no other is
    // found the cache becomes empty and the next call searches again.
    if (T* live = cache.Get(); live != nullptr && live->IsActiveAndEnabled()) {
        return live;
    }
    T* found = FirstLive<T>(_engine, _race.scene);
    cache = engine::Ref<T>(found);
    return found;
}

void Autoplay::Steer() {
    Joystick* joystick = Cached(_race.joystick);
    if (joystick == nullptr || (_hold && _hold->joystick.Get() != joystick)) {
        ReleaseJoystick();  // the race UI went away (or changed): press again once it is back
        return;
    }
    if (!_hold) {
        if (_now - _race.startedAt + 1e-9 >= JoystickDelay && _now - _stickLiftedAt + 1e-9 >= RepressDelay &&
            _jumpStep < 0 && PastStartTap()) {
            PressJoystick(*joystick);
        }
        return;
    }
    if (++_hold->ticksHeld > 1 && _now - _hold->pressedAt + 1e-9 >= PressCheckDelay &&
        joystick->Direction().SqrMagnitude() < 1e-8f) {
        ReleaseJoystick();  // the press did not take: lift and press again
        return;
    }
    const Vector3 body = _race.player->GetTransform().Position();
    // The body moves in physics steps: its speed is measured over the steps' time, not the frames'
    // (a frame with two steps and one with three must not read as different speeds).
    const double stepTime = _engine.GetTime().fixedTime;
    if (_race.lastBody && stepTime > _race.lastBodyAt + 1e-9) {
        _race.speed = static_cast<float>(Flat(body, *_race.lastBody) / (stepTime - _race.lastBodyAt));
        _race.lastBody = body;
        _race.lastBodyAt = stepTime;
    } else if (!_race.lastBody) {
        _race.lastBody = body;
        _race.lastBodyAt = stepTime;
    }

    const Vector3 goal = _race.finish ? _race.finish->GetTransform().Position() : body + Vector3::Forward();
    const engine::NavMeshSettings* settings = Cached(_race.navigation);
    const engine::NavMesh* mesh = settings != nullptr ? settings->Mesh() : nullptr;
    std::vector<Vector3>& path = _path;
    if (mesh != nullptr) {
        mesh->FindPath(body, goal, path);
    } else {
        path.clear();
    }
    Vector3 target = goal;
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (Flat(body, path[i]) > ReachRadius) {
            target = path[i];
            break;
        }
    }
    // The player's stick always runs it forward, so there is no holding back: a driver who would
    // wait for the way to clear steers carefully along the path instead (a stick barely pushed
    // steers straight ahead, off the course at a turn).
    const bool hold = mesh != nullptr && Dodge(*mesh, body, target);
    const Vector2 stick = StickFor(target - body);
    DragJoystick(Delayed(hold ? stick : Wander(stick)));
    if (mesh != nullptr) {
        MaybeJump(*mesh, path, body);
    }
}

bool Autoplay::Dodge(const engine::NavMesh& mesh, Vector3 body, Vector3& target) {
    if (_now >= _race.glanceAt) {
        // Glances keep their rhythm in game time, whatever the frames.
        _race.attentive = _skill.Next(DriverSkill::Draw::Glance) < _skill.Attention();
        _race.glanceAt += GlancePeriod;
        if (_race.glanceAt <= _now) {
            _race.glanceAt = _now + GlancePeriod;  // the first glance, or one after a pause
        }
    }
    const Vector3 flat = Level(target - body);
    _race.dodge = 0;
    if (!_race.attentive || flat.Magnitude() < 0.5f) {
        return false;
    }
    std::vector<Threat>& threats = _threats;
    _sight.SeeThreats(_race.scene, body, _skill.LookAhead(), true, &_race.player->GetGameObject(), threats);
    if (threats.empty()) {
        return false;
    }
    const Vector3 ahead = flat.Normalized();
    const Vector3 right(ahead.z, 0, -ahead.x);
    const float speed = std::max(_race.speed, 3.0f);
    const float horizon = std::min(_skill.LookAhead() / speed, 2.0f);
    const float reach = std::min(flat.Magnitude(), 4.0f);
    // The cost of heading for `aim` at `pace`: how deep the threats come into the player's way,
    // sooner ones weighing more, racers less than hazards.
    const auto cost = [&](Vector3 aim, float pace) {
        const Vector3 way = Level(aim - body).Normalized();
        float total = 0;
        for (float t = 0.1f; t <= horizon + 1e-4f; t += 0.1f) {
            const Vector3 at = body + way * (pace * t);
            for (const Threat& threat : threats) {
                const float depth = std::max(0.0f, 0.5f - threat.Clearance(at, t));
                const float weight = threat.kind == Threat::Kind::Racer ? 0.3f : 1.0f;
                total += weight * depth * depth / (0.5f + t);
            }
        }
        return total;
    };
    // Straight on, a step to either side, or holding still until the way is clear.
    float best = 0;
    float bestCost = cost(target, speed);
    static constexpr float Steps[] = {-1, 1, -2, 2, -3, 3};
    for (const float step : Steps) {
        const Vector3 aim = body + ahead * reach + right * step;
        Vector3 onMesh;
        if (!mesh.SamplePosition(aim, {0.3f, 1.5f, 0.3f}, onMesh) || Flat(onMesh, aim) > 0.3f) {
            continue;  // off the course
        }
        const float c = cost(aim, speed) + 0.02f * std::fabs(step);
        if (c < bestCost - 1e-5f) {
            best = step;
            bestCost = c;
        }
    }
    if (bestCost > 1e-4f && cost(target, 0) + 0.02f < bestCost) {
        return true;
    }
    _race.dodge = best;
    if (best != 0) {
        target = body + ahead * reach + right * best;
    }
    return false;
}

Vector2 Autoplay::Wander(Vector2 stick) {
    if (_now >= _race.wanderAt + WanderPeriod) {
        _race.wanderFrom = _race.wanderTo;
        _race.wanderTo = _skill.Next(DriverSkill::Draw::Wander) * 2 - 1;
        // Each drift begins when the last one ended, whatever the frames (the first one now).
        _race.wanderAt =
            _now - (_race.wanderAt + WanderPeriod) < WanderPeriod ? _race.wanderAt + WanderPeriod : _now;
    }
    const auto blend = static_cast<float>(std::clamp((_now - _race.wanderAt) / WanderPeriod, 0.0, 1.0));
    const float degrees =
        (_race.wanderFrom + (_race.wanderTo - _race.wanderFrom) * blend) * _skill.SteerErrorDegrees();
    const float radians = std::atan2(stick.y, stick.x) + degrees * engine::Mathf::Deg2Rad;
    return Vector2(std::cos(radians), std::sin(radians)) * stick.Magnitude();
}

Vector2 Autoplay::Delayed(Vector2 stick) {
    auto& sticks = _race.sticks;
    sticks.emplace_back(_now, stick);
    // A finger moved now steers the physics steps of the frame after next, which begin a frame
    // from now: the stick played is the one chosen a reaction time before then, so that the
    // reaction is the same at any frame rate.
    const double seen = _now + FrameEstimate() - _skill.ReactionSeconds();
    std::size_t first = 0;
    while (sticks.size() - first > 1 && sticks[first + 1].first <= seen + 1e-9) {
        ++first;
    }
    // Erased from the front in place: a few entries moved, no storage given back or taken.
    sticks.erase(sticks.begin(), sticks.begin() + static_cast<std::ptrdiff_t>(first));
    return sticks.front().second;
}

bool Autoplay::PressJoystick(Joystick& joystick) {
    const auto* area = joystick.GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = joystick.GetGameObject().GetComponentInParent<engine::Canvas>();
    if (area == nullptr || canvas == nullptr) {
        return false;
    }
    const float scale = canvas->ScaleFactor();
    const engine::RectTransform* ring = joystick.Background();
    // The ring's resting place is where a thumb goes; a floating ring moves under the press.
    std::vector<Vector2> points;
    if (ring != nullptr) {
        points.push_back(ring->ScreenPivot());
    }
    points.push_back(Centre(area->ScreenRect()));
    for (const Vector2 point : points) {
        if (area->ScreenRect().Contains(point) && Hits(point, joystick.GetGameObject())) {
            const Vector2 size = ring != nullptr ? ring->Rect().Size() : area->Rect().Size() / 4;
            _hold = StickHold{engine::Ref<Joystick>(&joystick), point, size / 2 * scale, 0, _now};
            Queue(_stickFinger, true, point);
            return true;
        }
    }
    return false;
}

void Autoplay::ReleaseJoystick() {
    // The lift time is set only when a finger really goes up, so repeated calls while the joystick
    // is missing do not push back the next press.
    if (_stickFinger.down) {
        Queue(_stickFinger, false, _stickFinger.position);
        _stickLiftedAt = _now;
    }
    _hold.reset();
}

void Autoplay::DragJoystick(Vector2 stick) {
    // Needs a hold. Clamping matters for a ring near the screen's edge, where a full drag could
    // end outside.
    Move(_stickFinger, ClampToScreen(_hold->centre + Vector2::Scale(stick, _hold->radius)));
}

// Works backwards by search: it tries stick angles, sends each through the remapping and keeps the
// one whose heading comes closest to the wanted one. This way the remapping never has to be
// inverted.
Vector2 Autoplay::StickFor(Vector3 toward) {
    if (_race.player->GetComponent<StickInput>() != nullptr) {
        return FirstGenerationStickFor(toward);
    }
    const auto* mover = _race.player->GetComponent<Rework::JoystickMover>();
    const Vector3 worldForward = mover != nullptr ? mover->WorldForward() : Vector3::Forward();
    // Headings are measured from +z towards +x, so `toward` (1, 0, 1) gives 45 degrees before the
    // mover's own forward angle is added.
    const float wanted = std::atan2(toward.x, toward.z) * engine::Mathf::Rad2Deg +
                         Vector3::Angle(Vector3::Forward(), worldForward);
    const Rework::RemappedJoystick* remap = Cached(_race.remap);
    // The error of a stick at `degrees` on the drag circle: how far the mover's heading would miss.
    const auto error = [&](float degrees) {
        const float radians = degrees * engine::Mathf::Deg2Rad;
        const Vector2 stick = Vector2(std::cos(radians), std::sin(radians)) * DragFraction;
        const Vector2 input = remap != nullptr ? remap->Remap(stick) : stick;
        // A stick the mover would ignore gets 360, worse than a real angle difference, so it loses
        // to a stick that moves the player.
        if (input.Magnitude() <= Rework::JoystickMover::MoveInputDeadMagnitude) {
            return 360.0f;
        }
        return std::fabs(
            engine::Mathf::DeltaAngle(std::atan2(input.x, input.y) * engine::Mathf::Rad2Deg, wanted));
    };
    float best = 90;
    float bestError = error(best);
    const auto consider = [&](float degrees) {
        if (const float e = error(degrees); e < bestError - 1e-4f) {
            best = degrees;
            bestError = e;
        }
    };
    // Coarse steps outward from straight up (ties keep the stick pushed forward), then finer ones.
    for (int step = 1; step <= 180; ++step) {
        // Steps 1, 2, 3 and 4 try 92, 88, 94 and 86 degrees, and the last two reach 270 and -90,
        // so the full circle is covered every 2 degrees.
        consider(90 + (step % 2 == 1 ? 1.0f : -1.0f) * static_cast<float>((step + 1) / 2) * 2);
    }
    // Kept apart from `best`, which changes during the fine search; otherwise its window of 2
    // degrees either way would move along.
    const float coarse = best;
    for (int step = -20; step <= 20; ++step) {
        consider(coarse + static_cast<float>(step) * 0.1f);
    }
    const float radians = best * engine::Mathf::Deg2Rad;
    return Vector2(std::cos(radians), std::sin(radians)) * DragFraction;
}

// The runner moves forward by itself, so only the sideways part is solved for. The player must
// have a StickInput, which StickFor checks before calling.
Vector2 Autoplay::FirstGenerationStickFor(Vector3 toward) const {
    const auto& input = *_race.player->GetComponent<StickInput>();
    const auto* runner = _race.player->GetComponent<PlayerMove>();
    // The runner advances at its run velocity and moves sideways at its speed times the input's x.
    const float forward = runner != nullptr ? std::max(runner->DefaultSpeed().z, 0.1f) : 1.0f;
    const float side = runner != nullptr ? std::max(runner->Speed(), 0.1f) : 1.0f;
    // At least half a metre, so that a target beside or behind the runner gives a hard turn to the
    // correct side and no division by zero.
    const float ahead = std::max(toward.z, 0.5f);
    // The share of full sideways speed that reaches the target's x and z together. For 1 m aside
    // and 4 m ahead, at 8 m/s forward and 4 m/s sideways, it is 0.5.
    const float wanted = std::clamp(toward.x / ahead * forward / side, -1.0f, 1.0f);
    // The stick is pushed a little forward too, so a centred one still reads as held.
    constexpr float Forward = 0.3f;
    // What is left for the sideways push, about 0.93, so that the whole stick stays within the
    // drag circle of 0.98.
    const float reach = std::sqrt(DragFraction * DragFraction - Forward * Forward);
    float best = 0;
    float bestError = std::fabs(input.PlayerDirection(0).x - wanted);
    for (int step = -100; step <= 100; ++step) {
        const float horizontal = reach * static_cast<float>(step) / 100;
        // The input's own mapping from stick to direction is searched, not assumed linear.
        // Starting from 0, ties keep the stick centred.
        if (const float e = std::fabs(input.PlayerDirection(horizontal).x - wanted); e < bestError - 1e-5f) {
            best = horizontal;
            bestError = e;
        }
    }
    return {best, Forward};
}

void Autoplay::MaybeJump(const engine::NavMesh& mesh, const std::vector<Vector3>& path, Vector3 body) {
    if (_jumpStep >= 0 || _now - _race.lastJumpAt < JumpCooldown) {
        return;
    }
    if (PlayerInJump()) {
        return;
    }
    if (!_race.links) {
        _race.links = mesh.LinkSegments();  // the level's mesh stays as it is for the whole race
    }
    const std::vector<Vector3>& links = *_race.links;
    if (links.empty()) {
        return;
    }
    const float lead =
        std::max(0.1f, JumpMargin + _race.jumpError + _race.speed * static_cast<float>(JumpLatency()));
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        if (CrossesLink(path[i], path[i + 1], links)) {
            if (Flat(body, path[i]) <= lead) {
                _race.lastJumpAt = _now;
                _race.takeOff = body;
                _race.jumpError = (_skill.Next(DriverSkill::Draw::Jump) * 2 - 1) * _skill.JumpErrorMetres();
                _jumpSpot = FreeSpot();
                _jumpStep = 0;
                AdvanceJumpTaps();
            }
            return;  // only the first link on the way counts
        }
    }
}

void Autoplay::AdvanceJumpTaps() {
    switch (_jumpStep) {
        case 0:
            _jumpTapAt = _now;
            Queue(_tapFinger, true, _jumpSpot);
            break;
        case 2:
            if (_now - _jumpTapAt + 1e-9 < JumpTapGap) {
                return;  // the second tap waits for its time
            }
            Queue(_tapFinger, true, _jumpSpot);
            break;
        case 1:
        case 3:
            Queue(_tapFinger, false, _jumpSpot);
            break;
        default:
            return;
    }
    _jumpStep = _jumpStep >= 3 ? -1 : _jumpStep + 1;
}

double Autoplay::FrameEstimate() const {
    const float last = _engine.GetTime().deltaTime;
    return last > 0 ? last : _engine.Config().frameTime;
}

double Autoplay::JumpLatency() const {
    // The second tap is queued at least two frames after the first; the frame that sees it raises
    // the jump, which the first physics step after that frame applies.
    const double frame = FrameEstimate();
    return std::max(JumpTapGap, 2 * frame) + frame + _engine.GetTime().fixedDeltaTime;
}

Vector2 Autoplay::FreeSpot() const {
    const auto& render = _engine.GetService<engine::RenderService>();
    const auto width = static_cast<float>(render.ScreenWidth());
    const auto height = static_cast<float>(render.ScreenHeight());
    const auto* events = _engine.FindService<engine::EventSystem>();
    const Joystick* joystick = _hold ? _hold->joystick.Get() : nullptr;
    const auto* area = joystick != nullptr ? joystick->GetComponent<engine::RectTransform>() : nullptr;
    static constexpr Vector2 Candidates[] = {{0.5f, 0.8f},  {0.8f, 0.8f},  {0.2f, 0.8f},
                                             {0.5f, 0.65f}, {0.85f, 0.6f}, {0.15f, 0.6f}};
    for (const Vector2 fraction : Candidates) {
        const Vector2 point = Vector2::Scale(fraction, {width, height});
        // The joystick's whole area is skipped, not just its graphics, so that the jump finger
        // does not disturb the held stick.
        if (area != nullptr && area->ScreenRect().Contains(point)) {
            continue;
        }
        const engine::Graphic* hit = events != nullptr ? events->Raycast(point) : nullptr;
        // An empty spot or a graphic without a press handler will do. If every candidate is taken,
        // the first one is used anyway.
        if (hit == nullptr || !TakesPress(hit->GetGameObject())) {
            return point;
        }
    }
    return Vector2::Scale(Candidates[0], {width, height});
}

void Autoplay::Queue(Finger& finger, bool down, Vector2 position) {
    auto& input = _engine.GetService<engine::InputSystem>();
    if (down) {
        input.QueueFingerDown(finger.device, position);
    } else {
        input.QueueFingerUp(finger.device, position);
    }
    // The state is kept here so that later lifts know whether a finger is down and where it was
    // last put.
    finger.down = down;
    finger.position = position;
}

void Autoplay::Move(Finger& finger, Vector2 position) {
    // A finger that has not moved sends nothing. The finger should be down already, since this
    // does not press it.
    if (position.x != finger.position.x || position.y != finger.position.y) {
        _engine.GetService<engine::InputSystem>().QueueFingerMove(finger.device, position);
        finger.position = position;
    }
}

Vector2 Autoplay::ClampToScreen(Vector2 pixels) const {
    const auto& render = _engine.GetService<engine::RenderService>();
    // The last pixel is one less than the size: on a screen 1080 wide, x ends at 1079.
    return {std::clamp(pixels.x, 0.0f, static_cast<float>(render.ScreenWidth() - 1)),
            std::clamp(pixels.y, 0.0f, static_cast<float>(render.ScreenHeight() - 1))};
}

bool Autoplay::Hits(Vector2 pixels, const engine::GameObject& target) const {
    const auto* events = _engine.FindService<engine::EventSystem>();
    const engine::Graphic* hit = events != nullptr ? events->Raycast(pixels) : nullptr;
    // The topmost graphic may be a child of the target, such as a button's label. Without an event
    // system nothing is hit, so no button becomes ready and the joystick is not pressed.
    return hit != nullptr && hit->GetTransform().IsChildOf(target.GetTransform());
}
