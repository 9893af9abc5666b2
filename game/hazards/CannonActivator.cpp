/*
 * Turns one call into a start or stop of a whole group of cannons. Awake collects them and
 * subscribes to both finish events of one FinishTrigger; either event leads through StopCannonFire
 * to DisableInGame. Cannons and trigger are held as refs and tested before use, so those destroyed
 * in the meantime are skipped.
 */
#include "game/hazards/CannonActivator.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/hazards/Cannon.h"
#include "game/race/FinishTrigger.h"
#include "game/race/WinnableCharacter.h"

void CannonActivator::Awake() {
    _cannons.clear();
    for (Cannon* cannon : GetGameObject().GetComponentsInChildren<Cannon>()) {
        _cannons.emplace_back(cannon);
    }
    ListenToFinish();
}

void CannonActivator::ListenToFinish() {
    engine::Scene* scene = GetGameObject().GetScene();
    FinishTrigger* trigger = nullptr;
    // The first match in root order ends the search, so a further trigger in the scene is not
    // listened to.
    for (const auto& root : scene->RootObjects()) {
        if ((trigger = root->GetComponentInChildren<FinishTrigger>()) != nullptr) {
            break;
        }
    }
    if (trigger == nullptr) {
        engine::Log::Error(Describe() +
                           ": no FinishTrigger in the scene; the cannons will not stop at the finish");
        // _finishTrigger stays unset on this path, so OnDestroy has nothing to remove.
        // EnableInGame and DisableInGame still work.
        return;
    }
    _finishTrigger = trigger;
    // Both handlers capture this, so their ids are kept for OnDestroy to remove them.
    _finishHandler = trigger->CharacterFinished.Add(
        [this](Rework::WinnableCharacter& character) { StopCannonFire(character); });
    _firstGenerationHandler =
        trigger->FirstGenerationFinished.Add([this](ICharacter& character) { StopCannonFire(character); });
}

void CannonActivator::OnDestroy() {
    // Normally both go with their level; an activator removed on its own must not be called again.
    if (FinishTrigger* trigger = _finishTrigger.Get()) {
        trigger->CharacterFinished.Remove(_finishHandler);
        trigger->FirstGenerationFinished.Remove(_firstGenerationHandler);
    }
}

void CannonActivator::EnableInGame() {
    for (const auto& cannon : _cannons) {
        if (cannon) {
            cannon->StartFire();
        }
    }
}

void CannonActivator::DisableInGame() {
    for (const auto& cannon : _cannons) {
        if (cannon) {
            cannon->StopFire();
        }
    }
}

void CannonActivator::StopCannonFire(ICharacter&) {
    DisableInGame();
}

// Builds a new list on each call. The raw pointers do not track destruction, so use them at once
// and do not store them.
std::vector<Cannon*> CannonActivator::Cannons() const {
    std::vector<Cannon*> live;
    for (const auto& cannon : _cannons) {
        if (cannon) {
            live.push_back(cannon.Get());
        }
    }
    return live;
}
