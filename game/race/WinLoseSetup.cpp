#include "game/race/WinLoseSetup.h"

#include <algorithm>
#include <string>

#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/analytics/AnalyticsWrapper.h"
#include "game/body/CharacterPhysics.h"
#include "game/frame/LevelLoader.h"
#include "game/opponents/GearBoostFromDistanceToPlayer.h"

namespace Rework {
namespace {

/// The component T beside `character`, or a clear error naming both.
template <class T>
T& PartOf(const WinnableCharacter& character, const char* partName) {
    T* part = character.GetComponent<T>();
    if (part == nullptr) {
        throw engine::InvalidOperationError(character.Describe() + " carries no " + partName);
    }
    return *part;
}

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
    _fallenEnemies.clear();
    _finishTrigger->CharacterFinished.Add(this, &WinLoseSetup::OnCharacterFinished);
    _finishTrigger->FirstGenerationFinished.Add(this, &WinLoseSetup::OnFirstGenerationFinished);
    _fallTrigger->CharacterFall.Add(this, &WinLoseSetup::OnCharacterFall);
}

void WinLoseSetup::OnDestroy() {
    if (FinishTrigger* trigger = _finishTrigger.Get()) {
        trigger->CharacterFinished.Remove(this, &WinLoseSetup::OnCharacterFinished);
        trigger->FirstGenerationFinished.Remove(this, &WinLoseSetup::OnFirstGenerationFinished);
    }
    if (FallTrigger* trigger = _fallTrigger.Get()) {
        trigger->CharacterFall.Remove(this, &WinLoseSetup::OnCharacterFall);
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
    for (WinnableCharacter* character :
         GetGameObject().GetScene()->GetEngine().Scenes().FindAll<WinnableCharacter>()) {
        if (character != _player.Get()) {
            _enemies.emplace_back(character);
        }
    }
}

void WinLoseSetup::HandOutBodies() {
    CharacterPhysics& playerBody = PartOf<CharacterPhysics>(*_player, "CharacterPhysics");
    std::vector<CharacterPhysics*> enemyBodies;
    for (const auto& enemy : _enemies) {
        enemyBodies.push_back(&PartOf<CharacterPhysics>(*enemy, "CharacterPhysics"));
    }
    _runnerPlace->SetTargets(&playerBody, enemyBodies);
    for (const auto& enemy : _enemies) {
        PartOf<GearBoostFromDistanceToPlayer>(*enemy, "GearBoostFromDistanceToPlayer").SetPlayer(playerBody);
    }
}

void WinLoseSetup::OnCharacterFinished(WinnableCharacter& winedCharacter) {
    if (_finishedOnce) {
        return;  // only the first finisher decides the race
    }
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
    Decide(winedCharacter,
           component != nullptr ? component->GetTransform().Position() : GetTransform().Position());
}

void WinLoseSetup::Decide(const ICharacter& winedCharacter, engine::Vector3 winnerPosition) {
    _finishedOnce = true;
    for (const auto& enemy : _enemies) {
        if (enemy && static_cast<const ICharacter*>(enemy.Get()) != &winedCharacter) {
            enemy->LoseWithAnimation();
        }
    }
    FinishEffects& effects = Required(_finishEffects, *this, "_finishEffects");
    WinnableCharacter& player = Required(_player, *this, "_player");
    effects.ShowEffects(winnerPosition);
    if (static_cast<const ICharacter*>(&player) == &winedCharacter) {
        OnPlayerWin();
        return;
    }
    player.LoseWithAnimation();
    OnPlayerLose();
}

void WinLoseSetup::OnCharacterFall(WinnableCharacter& character) {
    character.LoseWithRagdoll();
    if (&character != _player.Get()) {
        if (std::find(_fallenEnemies.begin(), _fallenEnemies.end(), &character) == _fallenEnemies.end()) {
            _fallenEnemies.push_back(&character);
        }
        return;
    }
    OnPlayerLose();
    if (!_finishedOnce) {
        // Out of the race: behind every opponent still running, ahead only of those that fell
        // before. Where the body fell from says nothing about that.
        const auto running = static_cast<int>(_enemies.size() - _fallenEnemies.size());
        Required(_runnerPlace, *this, "_runnerPlace").ChangeUIText(running + 1);
    }
}

void WinLoseSetup::OnPlayerWin() {
    ReportResult(true);
    RunnerPlace& place = Required(_runnerPlace, *this, "_runnerPlace");
    place.DisableInGame();
    place.ChangeUIText(1);
    Required(_finishScreen, *this, "_finishScreen").ShowWinScreen();
}

void WinLoseSetup::OnPlayerLose() {
    ReportResult(false);
    Required(_runnerPlace, *this, "_runnerPlace").DisableInGame();
    Required(_finishScreen, *this, "_finishScreen").ShowLoseScreen();
}

}  // namespace Rework
