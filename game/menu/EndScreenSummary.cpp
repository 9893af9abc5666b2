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

template <class T>
T* First(engine::SceneManager& scenes) {
    const std::vector<T*> all = scenes.FindAll<T>();
    return all.empty() ? nullptr : all.front();
}

float FlatDistance(engine::Vector3 a, engine::Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

/// The hazard nearest `where` within reach, as the lose screen names it.
std::string HazardNear(engine::SceneManager& scenes, engine::Vector3 where) {
    std::string name;
    float nearest = HazardReach;
    const auto consider = [&](const auto& hazards, const char* what) {
        for (const auto* hazard : hazards) {
            if (const float d = FlatDistance(hazard->GetTransform().Position(), where); d < nearest) {
                nearest = d;
                name = what;
            }
        }
    };
    consider(scenes.FindAll<ObstacleDamager>(), "at the sweeper");
    consider(scenes.FindAll<AddForceObject>(), "at the bumper wall");
    consider(scenes.FindAll<FruitBomb>(), "by a fruit bomb");
    return name;
}

}  // namespace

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

std::string EndScreenSummary::LoseReason(bool fell, int place, const std::string& knockedBy) {
    if (!knockedBy.empty()) {
        return "Knocked out " + knockedBy;
    }
    if (fell) {
        return "You fell";
    }
    if (place >= 2 && place != INT_MAX) {
        return Ordinal(place) + " \u2014 only the winner goes on";
    }
    return "Only the winner goes on";
}

void EndScreenSummary::Start() {
    engine::SceneManager& scenes = GetGameObject().GetScene()->GetEngine().Scenes();
    _outcome = First<WinLoseSetup>(scenes);
    if (_outcome == nullptr || _outcome->Player() == nullptr) {
        return;  // a scene without a race: nothing to sum up
    }
    _outcomeRef = engine::Ref<engine::Component>(_outcome);
    auto* player = dynamic_cast<engine::Component*>(_outcome->Player());
    if (auto* punchable = player != nullptr ? player->GetComponent<PunchableCharacter>() : nullptr) {
        punchable->Punched.Add(this, &EndScreenSummary::OnPlayerKnockedDown);
        _punchable = engine::Ref<engine::Component>(punchable);
    }
    if (const FinishTrigger* finish = First<FinishTrigger>(scenes)) {
        _start = PlayerPosition();
        _finish = finish->GetTransform().Position();
        _hasCourse = FlatDistance(_start, _finish) > 1;
    }
}

void EndScreenSummary::OnDestroy() {
    if (auto* punchable = dynamic_cast<PunchableCharacter*>(_punchable.Get())) {
        punchable->Punched.Remove(this, &EndScreenSummary::OnPlayerKnockedDown);
    }
}

engine::Vector3 EndScreenSummary::PlayerPosition() const {
    if (_outcome != nullptr && _outcome->Player() != nullptr) {
        if (const IRacerBody* body = _outcome->Player()->Body()) {
            return body->Position();
        }
    }
    return {};
}

void EndScreenSummary::OnPlayerKnockedDown() {
    _knockedAt = engine::Time::GameTime();
    _knockedBy = HazardNear(GetGameObject().GetScene()->GetEngine().Scenes(), PlayerPosition());
}

void EndScreenSummary::LateUpdate() {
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
    const auto& win = _outcome->PlayerWin();
    if (_winTime) {
        _winTime->SetText(!win           ? ""
                          : win->newBest ? FormatSeconds(win->seconds) + "  NEW BEST!"
                                         : FormatSeconds(win->seconds) + "  (best " +
                                               FormatSeconds(win->bestSeconds) + ")");
    }
    for (std::size_t i = 0; i < _winStars.size(); ++i) {
        if (engine::Image* star = _winStars[i].Get()) {
            star->SetColor(win && static_cast<int>(i) < win->stars ? EarnedStar : MissingStar);
        }
    }
}

void EndScreenSummary::FillLoss() {
    const bool recent = _knockedAt >= 0 && engine::Time::GameTime() - _knockedAt <= KnockBlameSeconds;
    engine::SceneManager& scenes = GetGameObject().GetScene()->GetEngine().Scenes();
    const RunnerPlace* place = First<RunnerPlace>(scenes);
    if (_loseReason) {
        _loseReason->SetText(LoseReason(_outcome->PlayerFell(),
                                        place != nullptr ? place->LastPlace() : INT_MAX,
                                        recent ? _knockedBy : std::string()));
    }
    if (_loseDistance && _hasCourse) {
        const engine::Vector3 along = _finish - _start;
        const float length = FlatDistance(_start, _finish);
        const engine::Vector3 moved = PlayerPosition() - _start;
        const float covered = std::clamp((moved.x * along.x + moved.z * along.z) / length, 0.0f, length);
        _loseDistance->SetText(std::to_string(static_cast<int>(covered)) + " m of " +
                               std::to_string(static_cast<int>(std::lround(length))) + " m");
    }
}

}  // namespace Rework::UI
