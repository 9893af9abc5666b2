#include "game/race/WinLoseSetup.h"

#include <algorithm>
#include <string>

#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "game/analytics/AnalyticsWrapper.h"
#include "game/body/CharacterPhysics.h"
#include "game/frame/LevelLoader.h"
#include "game/opponents/GearBoostFromDistanceToPlayer.h"

namespace Rework {
namespace {

std::string Describe(IRacer& racer) {
    // The cast goes sideways from the racer interface to the component that implements it, so a
    // racer that is no component still gets a usable name in the error.
    const auto* component = dynamic_cast<const engine::Component*>(&racer);
    return component != nullptr ? component->Describe() : std::string("a racer");
}

/// The racer's body, or a clear error naming the racer.
IRacerBody& BodyOf(IRacer& racer) {
    IRacerBody* body = racer.Body();
    if (body == nullptr) {
        throw engine::InvalidOperationError(Describe(racer) + " carries no CharacterPhysics");
    }
    return *body;
}

// Turns a missing reference into an error naming both the owner and the field, and otherwise
// yields the object itself, so callers need no null check.
template <class T>
T& Required(const engine::Ref<T>& reference, const WinLoseSetup& owner, const char* field) {
    if (reference.IsMissing()) {
        throw engine::InvalidOperationError(owner.Describe() + ": " + field + " is not set");
    }
    return *reference;
}

/// Reports the result for the loader's current level and banks a win as the next level to play.
/// A level opened on its own runs without a loader: its result is then left unreported rather
/// than reported for the wrong level.
void ReportResult(bool completed) {
    const LevelLoader* loader = LevelLoader::Instance();
    if (loader == nullptr) {
        engine::Log::Warning("WinLoseSetup: no level loader runs; the level result is not reported");
        return;
    }
    if (completed) {
        AnalyticsWrapper::TrackLevelCompleted(loader->CurrentLevelIndex());
        loader->StoreNextLevelIndex();
    } else {
        AnalyticsWrapper::TrackLevelFailed(loader->CurrentLevelIndex());
    }
}

}  // namespace

void WinLoseSetup::Awake() {
    RequireReferences();
    FindEnemies();
    HandOutBodies();
    _finishedOnce = false;
    _playerDecided = false;
    _fallenEnemies.clear();
    _finishTrigger->CharacterFinished.Add(this, &WinLoseSetup::OnCharacterFinished);
    _finishTrigger->FirstGenerationFinished.Add(this, &WinLoseSetup::OnFirstGenerationFinished);
    _fallTrigger->CharacterFall.Add(this, &WinLoseSetup::OnCharacterFall);
    _fallTrigger->FirstGenerationFall.Add(this, &WinLoseSetup::OnRacerFall);
}

void WinLoseSetup::OnDestroy() {
    // The trigger may already be gone when the level is torn down, so each is looked up again and
    // skipped when null.
    if (FinishTrigger* trigger = _finishTrigger.Get()) {
        trigger->CharacterFinished.Remove(this, &WinLoseSetup::OnCharacterFinished);
        trigger->FirstGenerationFinished.Remove(this, &WinLoseSetup::OnFirstGenerationFinished);
    }
    if (FallTrigger* trigger = _fallTrigger.Get()) {
        trigger->CharacterFall.Remove(this, &WinLoseSetup::OnCharacterFall);
        trigger->FirstGenerationFall.Remove(this, &WinLoseSetup::OnRacerFall);
    }
}

void WinLoseSetup::RequireReferences() const {
    Required(_finishTrigger, *this, "_finishTrigger");
    Required(_fallTrigger, *this, "_fallTrigger");
    Required(_runnerPlace, *this, "_runnerPlace");
    Required(_finishScreen, *this, "_finishScreen");
    Required(_finishEffects, *this, "_finishEffects");
    Required(_player, *this, "_player");
}

void WinLoseSetup::FindEnemies() {
    _enemies.clear();
    for (IRacer* racer : GetGameObject().GetScene()->GetEngine().Scenes().FindAll<IRacer>()) {
        // The search covers every racer, the player included, so the player is left out by
        // identity.
        if (racer != _player.Get()) {
            _enemies.push_back(engine::RefToInterface(racer));
        }
    }
}

void WinLoseSetup::HandOutBodies() {
    IRacerBody& playerBody = BodyOf(*_player);
    std::vector<IRacerBody*> enemyBodies;
    for (const auto& enemy : _enemies) {
        enemyBodies.push_back(&BodyOf(*enemy));
    }
    _runnerPlace->SetTargets(&playerBody, enemyBodies);
    // Only the second generation's opponents have a catch-up boost.
    for (const auto& enemy : _enemies) {
        if (auto* boost =
                dynamic_cast<engine::Component&>(*enemy).GetComponent<GearBoostFromDistanceToPlayer>()) {
            boost->SetPlayer(playerBody);
        }
    }
}

void WinLoseSetup::OnCharacterFinished(WinnableCharacter& winedCharacter) {
    if (_finishedOnce) {
        return;  // only the first finisher decides the race
    }
    // Unlike the first-generation path, this finisher has not been told of its win yet, so Win
    // runs here before the others lose.
    winedCharacter.Win();
    Decide(winedCharacter, winedCharacter.GetTransform().Position());
}

void WinLoseSetup::OnFirstGenerationFinished(ICharacter& winedCharacter) {
    if (_finishedOnce) {
        return;
    }
    // Its Win() ran in the trigger; a second one would repeat a first-generation player's Wined
    // and success pulse.
    const auto* component = dynamic_cast<const engine::Component*>(&winedCharacter);
    // A finisher that is no component has no transform, so the effects then appear at this
    // object's own position.
    Decide(winedCharacter,
           component != nullptr ? component->GetTransform().Position() : GetTransform().Position());
}

void WinLoseSetup::Decide(const ICharacter& winedCharacter, engine::Vector3 winnerPosition) {
    _finishedOnce = true;
    for (const auto& enemy : _enemies) {
        if (enemy && static_cast<const ICharacter*>(enemy.Get()) != &winedCharacter) {
            enemy->LoseRace();
        }
    }
    FinishEffects& effects = Required(_finishEffects, *this, "_finishEffects");
    IRacer& player = Required(_player, *this, "_player");
    effects.ShowEffects(winnerPosition);
    if (static_cast<const ICharacter*>(&player) == &winedCharacter) {
        OnPlayerWin();
        return;
    }
    player.LoseRace();
    if (_playerDecided) {
        return;  // a player who fell out has had his result and his screen
    }
    // The winner is ahead of the player: in a close finish the placing, which compares the
    // bodies' positions, can still rank the player first when the winner's body reached the line.
    RunnerPlace& place = Required(_runnerPlace, *this, "_runnerPlace");
    if (place.LastPlace() == 1) {
        place.ChangeUIText(2);
    }
    OnPlayerLose();
}

void WinLoseSetup::OnCharacterFall(WinnableCharacter& character) {
    OnRacerFall(character);
}

void WinLoseSetup::OnRacerFall(IRacer& racer) {
    racer.FallOff();
    if (&racer != _player.Get()) {
        if (std::find(_fallenEnemies.begin(), _fallenEnemies.end(), &racer) == _fallenEnemies.end()) {
            _fallenEnemies.push_back(&racer);
        }
        return;
    }
    if (_playerDecided) {
        return;  // decided at the finish before the body reached the fall volume
    }
    if (!_finishedOnce) {
        // Out of the race: behind every opponent still running, ahead only of those that fell
        // before. Where the body fell from says nothing about that. Placed before the lose screen
        // comes on, so that the screen shows this place and not the one held on the way down.
        const auto running = static_cast<int>(_enemies.size() - _fallenEnemies.size());
        Required(_runnerPlace, *this, "_runnerPlace").ChangeUIText(running + 1);
    }
    OnPlayerLose();
}

void WinLoseSetup::OnPlayerWin() {
    // The next level and the reward the win screen banks as it shows reach the disk together.
    const engine::PrefsTransaction win;
    _playerDecided = true;
    ReportResult(true);
    RunnerPlace& place = Required(_runnerPlace, *this, "_runnerPlace");
    place.DisableInGame();
    place.ChangeUIText(1);
    Required(_finishScreen, *this, "_finishScreen").ShowWinScreen();
}

void WinLoseSetup::OnPlayerLose() {
    _playerDecided = true;
    ReportResult(false);
    Required(_runnerPlace, *this, "_runnerPlace").DisableInGame();
    Required(_finishScreen, *this, "_finishScreen").ShowLoseScreen();
}

}  // namespace Rework
