/*
 * Sums up the race for the win and lose screens. Start finds the race outcome, subscribes to the
 * player's knock-downs and measures the course; until the race is decided, a knock-down only
 * records its time and place. LateUpdate polls the outcome and calls Fill once, which writes
 * either the win texts and stars or the reason and distance of a loss. The hazard search runs only
 * on a loss, over the whole scene.
 */
#include "game/menu/EndScreenSummary.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/body/IRacerBody.h"
#include "game/hazards/AddForceObject.h"
#include "game/hazards/FruitBomb.h"
#include "game/hazards/ObstacleDamager.h"
#include "game/hazards/PunchableCharacter.h"
#include "game/menu/LevelTile.h"
#include "game/race/FinishTrigger.h"
#include "game/race/RunnerPlace.h"
#include "game/race/WinLoseSetup.h"

namespace Rework::UI {

namespace {

const engine::Color EarnedStar{1.00f, 0.84f, 0.20f, 1};
const engine::Color MissingStar{1, 1, 1, 0.25f};
// A hazard further than this from the player when knocked down did not do it.
constexpr float HazardReach = 8;

// Room for the longest reason and distance the lose screen writes.
constexpr std::size_t TextRoom = 64;

// Takes whichever match FindAll lists first, or null when the scene has none.
template <class T>
T* First(engine::SceneManager& scenes) {
    const std::vector<T*> all = scenes.FindAll<T>();
    return all.empty() ? nullptr : all.front();
}

// Height is ignored, so a player knocked high into the air still counts as near the hazard below.
float FlatDistance(engine::Vector3 a, engine::Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// `distance` starts at the reach and shrinks with each closer find, so one comparison tests both
// range and nearness: a hazard at exactly 8 m is not taken, and of two at equal distance the first
// one walked stays.
struct NearestHazard {
    engine::Vector3 where;
    float distance = HazardReach;
    const char* name = "";

    /// Walks the objects below `t` (without allocating) for the hazard nearest `where`.
    void Walk(const engine::Transform& t) {
        const engine::GameObject& object = t.GetGameObject();
        const char* kind = object.GetComponent<ObstacleDamager>() != nullptr  ? "at the sweeper"
                           : object.GetComponent<AddForceObject>() != nullptr ? "at the bumper wall"
                           : object.GetComponent<FruitBomb>() != nullptr      ? "by a fruit bomb"
                                                                              : nullptr;
        // An inactive hazard cannot be blamed, but the walk still goes on into its children.
        if (kind != nullptr && object.ActiveInHierarchy()) {
            if (const float d = FlatDistance(t.Position(), where); d < distance) {
                distance = d;
                name = kind;
            }
        }
        for (std::size_t i = 0; i < t.ChildCount(); ++i) {
            Walk(t.GetChild(i));
        }
    }
};

/// The hazard nearest `where` within reach, as the lose screen names it; "" when none.
const char* HazardNear(const engine::Scene& scene, engine::Vector3 where) {
    NearestHazard search{where};
    for (const auto& root : scene.RootObjects()) {
        search.Walk(root->GetTransform());
    }
    return search.name;
}

}  // namespace

// The last two digits are tested first because 11 to 13 break the last-digit rule: 112 gives 12
// and so "112th", while 21 gives 21 and then 1, so "21st".
std::string EndScreenSummary::Ordinal(int place) {
    const int lastTwo = place % 100;
    const int last = place % 10;
    const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                         : last == 1                      ? "st"
                         : last == 2                      ? "nd"
                         : last == 3                      ? "rd"
                                                          : "th";
    return std::to_string(place) + suffix;
}

// The order of the branches is the priority: a knock-down outranks the fall it may have caused.
// INT_MAX stands for no known place and, like a place below 2, gets the general sentence without
// an ordinal.
void EndScreenSummary::WriteLoseReason(bool fell, int place, std::string_view knockedBy, std::string& out) {
    out.clear();
    if (!knockedBy.empty()) {
        out.append("Knocked out ").append(knockedBy);
    } else if (fell) {
        out.append("You fell");
    } else if (place >= 2 && place != INT_MAX) {
        out.append(Ordinal(place)).append(" \u2014 only the winner goes on");
    } else {
        out.append("Only the winner goes on");
    }
}

void EndScreenSummary::Start() {
    engine::SceneManager& scenes = GetGameObject().GetScene()->GetEngine().Scenes();
    _outcome = First<WinLoseSetup>(scenes);
    if (_outcome == nullptr || _outcome->Player() == nullptr) {
        // Leaves `_outcomeRef` empty, which keeps LateUpdate from ever filling the screens.
        return;  // a scene without a race: nothing to sum up
    }
    _outcomeRef = engine::Ref<engine::Component>(_outcome);
    auto* player = dynamic_cast<engine::Component*>(_outcome->Player());
    if (auto* punchable = player != nullptr ? player->GetComponent<PunchableCharacter>() : nullptr) {
        punchable->Punched.Add(this, &EndScreenSummary::OnPlayerKnockedDown);
        _punchable = engine::Ref<engine::Component>(punchable);
    }
    if (RunnerPlace* place = First<RunnerPlace>(scenes)) {
        _place = engine::Ref<engine::Component>(place);
    }
    // Reserved here and only cleared later, so `_scratch` keeps its storage when the lose texts
    // are composed.
    _scratch.reserve(TextRoom);
    for (engine::Text* label : {_loseReason.Get(), _loseDistance.Get()}) {
        if (label != nullptr) {
            label->ReserveText(TextRoom);
        }
    }
    if (const FinishTrigger* finish = First<FinishTrigger>(scenes)) {
        _start = PlayerPosition();
        _finish = finish->GetTransform().Position();
        // FillLoss divides by this length, so a course of 1 m or less, or a scene without a
        // finish, shows no distance.
        _hasCourse = FlatDistance(_start, _finish) > 1;
    }
}

void EndScreenSummary::OnDestroy() {
    // The cast gives null when Start never subscribed, and then there is nothing to remove.
    if (auto* punchable = dynamic_cast<PunchableCharacter*>(_punchable.Get())) {
        punchable->Punched.Remove(this, &EndScreenSummary::OnPlayerKnockedDown);
    }
}

// Falls back to the world origin when there is no outcome, player or body.
engine::Vector3 EndScreenSummary::PlayerPosition() const {
    if (_outcome != nullptr && _outcome->Player() != nullptr) {
        if (const IRacerBody* body = _outcome->Player()->Body()) {
            return body->Position();
        }
    }
    return {};
}

// A later knock-down overwrites an earlier one, so only the latest can be blamed.
void EndScreenSummary::OnPlayerKnockedDown() {
    // Where, not yet by what: a knock-down allocates nothing; the hazard is named if it loses the race.
    _knockedAt = engine::Time::GameTime();
    _knockedWhere = PlayerPosition();
}

void EndScreenSummary::LateUpdate() {
    // `_outcomeRef` is tested before the raw `_outcome` is used, and `_filled` is set before the
    // work so that Fill runs a single time.
    if (!_filled && _outcomeRef && _outcome->PlayerDecided()) {
        _filled = true;
        Fill();
    }
}

void EndScreenSummary::Fill() {
    if (_outcome->PlayerWon()) {
        FillWin();
    } else {
        FillLoss();
    }
}

void EndScreenSummary::FillWin() {
    // `win` may be empty even though the player won; the time is then blank and every star is
    // drawn as missing.
    const auto& win = _outcome->PlayerWin();
    if (_winTime) {
        _winTime->SetText(!win           ? ""
                          : win->newBest ? FormatSeconds(win->seconds) + "  NEW BEST!"
                                         : FormatSeconds(win->seconds) + "  (best " +
                                               FormatSeconds(win->bestSeconds) + ")");
    }
    for (std::size_t i = 0; i < _winStars.size(); ++i) {
        if (engine::Image* star = _winStars[i].Get()) {
            // Stars light up from the front of the list: with 2 earned, indexes 0 and 1 turn gold
            // and the rest stay faint.
            star->SetColor(win && static_cast<int>(i) < win->stars ? EarnedStar : MissingStar);
        }
    }
}

void EndScreenSummary::FillLoss() {
    // A negative `_knockedAt` means no knock-down yet. One at 40 s is blamed for a loss at 45 s,
    // but not for one at 46 s.
    const bool recent = _knockedAt >= 0 && engine::Time::GameTime() - _knockedAt <= KnockBlameSeconds;
    // Hazards are measured where they stand now, against the spot where the player was hit. The
    // result points to a string literal, so it stays valid after the search object is gone.
    _knockedBy = recent ? HazardNear(*GetGameObject().GetScene(), _knockedWhere) : "";
    const auto* place = dynamic_cast<const RunnerPlace*>(_place.Get());
    if (_loseReason) {
        WriteLoseReason(_outcome->PlayerFell(), place != nullptr ? place->LastPlace() : INT_MAX, _knockedBy,
                        _scratch);
        _loseReason->AssignText(_scratch);
    }
    if (_loseDistance && _hasCourse) {
        const engine::Vector3 along = _finish - _start;
        const float length = FlatDistance(_start, _finish);
        const engine::Vector3 moved = PlayerPosition() - _start;
        // Projects the player's movement onto the straight line from start to finish, so sideways
        // drift adds nothing: from (0, 0) toward (0, 100) in x and z, a player at (3, 40) has
        // covered 40 m. The clamp keeps a player behind the start at 0 and one past the finish at
        // the full length.
        const float covered = std::clamp((moved.x * along.x + moved.z * along.z) / length, 0.0f, length);
        _scratch.clear();
        // The covered part is cut down, not rounded, so 99.8 m of a 100 m course reads "99 m of
        // 100 m".
        _scratch.append(std::to_string(static_cast<int>(covered)))
            .append(" m of ")
            .append(std::to_string(static_cast<int>(std::lround(length))))
            .append(" m");
        _loseDistance->AssignText(_scratch);
    }
}

}  // namespace Rework::UI
