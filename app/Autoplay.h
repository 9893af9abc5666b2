#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DriverSight.h"
#include "DriverSkill.h"
#include "RaceReport.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/DrawList2D.h"

namespace engine {
class Button;
class NavMesh;
class NavMeshSettings;
class Scene;
}  // namespace engine
namespace Rework::UI {
class ShopSetup;
}  // namespace Rework::UI
namespace Rework {
class PlayerSetup;
class RemappedJoystick;
class WinnableCharacter;
}  // namespace Rework
class FinishTrigger;
class RaceCountdown;
class IRacer;
class Joystick;

/// Plays the game by itself through the injected touch path, as a person would, with a player of
/// either generation: taps the start
/// button, holds one finger on the on-screen joystick and drags it towards the next corner of the
/// player's shortest path over the navigation mesh, double-taps with a second finger before an
/// off-mesh link (a gap or a step), and on the end screen taps next after a win or restart after a
/// loss. After a win, when the coins buy the cheapest skin not owned (or before it has seen the
/// shop's prices), it taps the shop button on the next pre-race screen, drags the icon strip until
/// that skin's icon is in the middle, taps the icon and buy, and goes back. Each decided race and
/// each purchase becomes one line in the log and one entry of the report. Every decision rests on
/// game time and frame order, so a headless run repeats exactly.
class Autoplay {
public:
    /// Seconds a button must stay clickable before the driver taps it.
    static constexpr double StartPause = 0.5;
    static constexpr double EndScreenPause = 1.0;
    /// Seconds after the race start before the joystick finger goes down; longer than a double
    /// tap's window, so the start tap and the joystick press do not read as a jump.
    static constexpr double JoystickDelay = 0.4;
    /// Seconds between lifting the joystick finger and pressing it again; longer than a double
    /// tap's window, so that pressing again never reads as a jump.
    static constexpr double RepressDelay = 0.5;
    /// Path corners closer than this (metres, horizontally) count as reached.
    static constexpr float ReachRadius = 0.4f;
    /// Extra metres before a link's start at which the jump taps begin, on top of the distance run
    /// while the taps are recognised.
    static constexpr float JumpMargin = 0.6f;
    /// Seconds after a jump before the next one may begin.
    static constexpr double JumpCooldown = 0.6;
    /// How far the joystick finger is dragged, as a fraction of the ring's radius.
    static constexpr float DragFraction = 0.98f;
    /// Taps repeated on an end-screen button that did not leave the level (3 s apart).
    static constexpr int MaxRetaps = 3;
    /// Longest wait for the coin count-up on the win screen, seconds; then next is tapped anyway.
    static constexpr double CoinWaitLimit = 20;
    /// Longest shop visit before the driver goes back, bought or not (game seconds).
    static constexpr double ShopVisitLimit = 30;

    /// The skin the driver buys: the cheapest one not owned (the lowest index among equals) when
    /// `coins` pay for it; -1 when that one costs more or every skin is owned.
    static int SkinToBuy(const std::vector<int>& prices, int coins);

    /// Seconds from the first tap of a jump to the second (at least two frames: the finger lifts
    /// in between).
    static constexpr double JumpTapGap = 0.05;
    /// Seconds the joystick finger stays down before a press that moved nothing counts as lost.
    static constexpr double PressCheckDelay = 0.06;

    /// Seconds between two glances at the hazards: at each the driver notices them or not.
    static constexpr double GlancePeriod = 0.5;
    /// Seconds over which the stick's wander drifts to its next value.
    static constexpr double WanderPeriod = 0.4;

    /// Drives `engine`'s game and records the races in `report`; both must outlive the driver.
    /// `skill` (0 to 1) sets how well it plays (see DriverSkill). With `drives` false it touches
    /// nothing and only records the races a person plays.
    Autoplay(engine::Engine& engine, RaceReport& report, float skill = DriverSkill::Default,
             bool drives = true);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    /// Reads the state the last frame left and queues the touches of the next one. Call once
    /// before every frame.
    void Tick();
    /// Reports a race that was decided but whose end screen was not left yet; call when the run
    /// ends. The coins are the stored balance at that moment.
    void Finish();
    /// Races decided so far.
    int Decided() const { return _decided; }
    /// How many races the driver got going (the start tap took effect).
    int RacesStarted() const { return _racesStarted; }
    /// Taps on START so far (a run may end during the count that follows one).
    int StartTaps() const { return _startTaps; }

private:
    enum class Phase { Seeking, PreRace, Starting, Racing, EndScreen, Leaving };
    enum class ShopStep { Looking, Dragging, Settling, Choosing, Buying, Leaving };

    /// A finger the driver holds or taps with.
    struct Finger {
        std::int64_t device = 0;
        bool down = false;
        engine::Vector2 position;
    };

    /// What the driver knows of the race being played.
    struct Race {
        /// The player's main body component: PlayerSetup, or the first generation's Player.
        engine::Ref<engine::Component> player;
        engine::Ref<IRacer> outcome;
        engine::Ref<FinishTrigger> finish;
        engine::HandlerId finishHandler = 0;
        engine::HandlerId firstGenerationHandler = 0;
        bool someoneFinished = false;
        bool playerFinishedFirst = false;
        engine::Scene* scene = nullptr;
        RaceRecord record;
        bool decided = false;
        bool reported = false;
        double clickableSince = -1;
        std::optional<engine::PixelRect> buttonRect;
        double startTapAt = 0;
        double startedAt = 0;
        double decidedAt = 0;
        double leftAt = 0;
        int retaps = 0;
        /// When the shop button was tapped; -1 when it was not.
        double shopTapAt = -1;
        double lastJumpAt = -1e9;
        std::optional<engine::Vector3> lastBody;
        /// Where the player last stood on the ground, steered or not.
        std::optional<engine::Vector3> lastFooting;
        double lastBodyAt = 0;
        /// Metres per second over the ground.
        float speed = 0;
        engine::Ref<Joystick> joystick;
        engine::Ref<Rework::RemappedJoystick> remap;
        engine::Ref<engine::NavMeshSettings> navigation;
        engine::Ref<RaceCountdown> countdown;
        /// The level's off-mesh links (pairs of end points), read once per race.
        std::optional<std::vector<engine::Vector3>> links;
        /// Sticks chosen so far and when, the oldest first; the one a reaction time old is played.
        std::vector<std::pair<double, engine::Vector2>> sticks;
        /// The sideways step (metres) chosen at the last look at the threats ahead.
        float dodge = 0;
        bool attentive = true;
        double glanceAt = 0;
        /// The stick's slow wander off the wanted heading: from, to (both -1..1) and since when.
        float wanderFrom = 0;
        float wanderTo = 0;
        double wanderAt = 0;
        /// Metres the next take-off comes early (positive) or late.
        float jumpError = 0;
        /// Whether the player lay knocked over at the last tick (the knock-downs themselves are in
        /// `record`); where the last jump took off.
        bool down = false;
        std::optional<engine::Vector3> takeOff;
    };

    /// What the driver knows of the shop visit under way.
    struct ShopVisit {
        ShopStep step = ShopStep::Looking;
        double enteredAt = 0;
        double stepAt = 0;
        /// The skin to buy and its price; -1 when there is none.
        int skin = -1;
        int price = 0;
        /// The strip drags so far and where the current one ends.
        int drags = 0;
        engine::Vector2 dragTo;
        std::optional<engine::PixelRect> iconRect;
        int retaps = 0;
    };

    /// The joystick finger's press: where and on which stick.
    struct StickHold {
        engine::Ref<Joystick> joystick;
        engine::Vector2 centre;
        engine::Vector2 radius;
        int ticksHeld = 0;
        double pressedAt = 0;
    };

    bool Seek();
    /// Takes `player` (its body component) with `outcome` as the race to drive.
    void Begin(engine::Component& player, IRacer& outcome);
    /// The start let the player run.
    bool PlayerRuns() const;
    /// The player lies knocked over.
    bool PlayerDown() const;
    /// The start tap's double-tap window has passed (for a player whose input counts every finger).
    bool PastStartTap() const;
    /// The player is in the air (no jump may begin).
    bool PlayerInJump() const;
    /// The stick for a first-generation player: the sideways deflection that steers its runner
    /// along `toward`.
    engine::Vector2 FirstGenerationStickFor(engine::Vector3 toward) const;
    void EndRace();
    void PreRace();
    void Starting();
    void Racing();
    void Decide();
    /// Counts and names the knock-down when the player has just been knocked over.
    void WatchKnockDowns();
    void WatchFooting();
    /// Where a lost race was lost (see RaceRecord::lostAt).
    std::string LostAt() const;
    void EndScreen();
    void Leaving();
    void Report();

    /// A won race since the last shop visit, a shop button in the level, and a skin the coins buy
    /// (at the prices the shop showed, or before a visit those its scene lists).
    bool WantsShop();
    /// The skin prices the level's shop scene lists (those with a picture), by skin; empty when
    /// the level has no shop or its scene cannot be read.
    std::vector<int> ListedPrices();
    /// Drives the shop while its scene is loaded; forgets the visit once it is gone.
    void Shop();
    void ShopStepTo(ShopStep step);
    void ShopLook(const Rework::UI::ShopSetup& setup);
    void ShopDrag(const Rework::UI::ShopSetup& setup);
    void ShopSettle(const Rework::UI::ShopSetup& setup);
    void ShopChoose(const Rework::UI::ShopSetup& setup);
    void ShopBuy();
    void ShopLeave();
    /// The screen rects of skin `skin`'s icon and of the strip; false when either is missing.
    static bool IconAndStrip(const Rework::UI::ShopSetup& setup, int skin, engine::PixelRect& icon,
                             engine::PixelRect& strip);

    /// A button of that name, live, interactable, on top under its centre and in the same place as
    /// at the previous call; null otherwise.
    engine::Button* ReadyButton(const char* name);
    /// Taps `button` at its centre: down now, up at the next tick.
    void TapButton(const engine::Button& button);
    bool WaitedFor(bool ready, double pause);
    bool CoinsCounted() const;

    void Steer();
    bool PressJoystick(Joystick& joystick);
    void ReleaseJoystick();
    void DragJoystick(engine::Vector2 stick);
    /// When the driver notices threats on the way to `target`: moves it sideways to keep clear of
    /// them and on the navigation mesh, or returns true when it would rather wait until the way is clear.
    bool Dodge(const engine::NavMesh& mesh, engine::Vector3 body, engine::Vector3& target);
    /// `stick` turned by the driver's current steering error.
    engine::Vector2 Wander(engine::Vector2 stick);
    /// The stick chosen a reaction time ago (the oldest one while the race is younger).
    engine::Vector2 Delayed(engine::Vector2 stick);
    /// The stick direction that makes the player's mover head along world direction `toward`.
    engine::Vector2 StickFor(engine::Vector3 toward);
    /// The live T in `cache`, else the first live one found (and cached).
    template <class T>
    T* Cached(engine::Ref<T>& cache);
    /// Starts the double tap when the path enters an off-mesh link within jumping distance.
    void MaybeJump(const engine::NavMesh& mesh, const std::vector<engine::Vector3>& path,
                   engine::Vector3 body);
    void AdvanceJumpTaps();
    /// The length the coming frame is expected to have: the last one's (game seconds).
    double FrameEstimate() const;
    /// Game seconds from the first tap of a jump to the physics step that takes off.
    double JumpLatency() const;
    /// A screen point away from the joystick and from anything that takes a press.
    engine::Vector2 FreeSpot() const;

    void Queue(Finger& finger, bool down, engine::Vector2 position);
    void Move(Finger& finger, engine::Vector2 position);
    engine::Vector2 ClampToScreen(engine::Vector2 pixels) const;
    bool Hits(engine::Vector2 pixels, const engine::GameObject& target) const;

    engine::Engine& _engine;
    /// Mutable: its lists are a cache of the scenes, gathered again when objects come or go.
    mutable DriverSight _sight{_engine};
    /// Storage of each look's path and threats, kept between ticks.
    std::vector<engine::Vector3> _path;
    std::vector<Threat> _threats;
    RaceReport& _report;
    DriverSkill _skill;
    bool _drives;
    int _decided = 0;
    Phase _phase = Phase::Seeking;
    int _racesStarted = 0;
    int _startTaps = 0;
    Race _race;
    std::uint64_t _generation = 0;
    double _now = 0;
    Finger _stickFinger{101, false, {}};
    Finger _tapFinger{102, false, {}};
    Finger _buttonFinger{103, false, {}};
    Finger _dragFinger{104, false, {}};
    std::optional<ShopVisit> _shop;
    /// The prices seen at the last shop visit, in skin order; empty before the first.
    std::vector<int> _skinPrices;
    bool _wonSinceShop = false;
    std::optional<StickHold> _hold;
    double _stickLiftedAt = -1e9;
    /// Step of the jump's double tap (first down, first up, second down, second up); -1 when idle.
    int _jumpStep = -1;
    /// When the first tap of the jump went down.
    double _jumpTapAt = 0;
    engine::Vector2 _jumpSpot;
};
