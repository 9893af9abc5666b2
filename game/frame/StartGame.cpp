/*
 * Opens the race: it swaps the pre-race UI for the race UI and enables everything that waits for
 * the start. Start must run first, since it fills the two participant lists that StartLevel walks,
 * one from the characters found in the loaded scenes and one from the objects listed on this
 * component. StartLevel also notes the game time, from which RaceSeconds measures, and takes the
 * level index for its analytics report from the live LevelLoader.
 */
#include "game/frame/StartGame.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/analytics/AnalyticsWrapper.h"
#include "game/frame/IFirstGenerationCharacter.h"
#include "game/frame/LevelLoader.h"
#include "game/sound/GameSounds.h"

// Accepts a reference only if its target carries an IStartable component; otherwise the callback
// returns the error text. The reset comes first, so a rejected reference leaves the field empty
// instead of keeping an earlier value.
void engine::FieldTraits<StartableObject>::Read(const JsonValue& v, StartableObject& out, ReadContext& c) {
    out.object.Reset();
    detail::ReadReference(v, c, [&out](GameObject& target, Component*) -> std::string {
        if (target.GetComponent<IStartable>() == nullptr) {
            return "object '" + target.Path() +
                   "' is listed as a startable but carries no component implementing IStartable";
        }
        out.object = Ref<GameObject>(&target);
        return {};
    });
}

namespace {

// Pairs a reference that can tell when the component is gone with a raw interface pointer that
// cannot. The pointer is null if the component does not implement IStartable.
StartGame::Participant AsParticipant(engine::Component& component) {
    return {engine::Ref<engine::Component>(&component), dynamic_cast<IStartable*>(&component)};
}

}  // namespace

// Every first-generation character on an active object, in the engine's order.
std::vector<StartGame::Participant> StartGame::FindCharacters() {
    std::vector<Participant> characters;
    for (IFirstGenerationCharacter* character :
         engine::Engine::Current().Scenes().FindAll<IFirstGenerationCharacter>()) {
        // The cast crosses from the interface to the component base, so every class implementing
        // IFirstGenerationCharacter must also be a Component.
        characters.push_back(AsParticipant(*dynamic_cast<engine::Component*>(character)));
    }
    return characters;
}

void StartGame::Start() {
    // The list is a snapshot: a character created or activated after this point is not enabled by
    // StartLevel.
    _characters = FindCharacters();
    _startables.clear();
    for (const StartableObject& listed : _startablesGameObjects) {
        engine::GameObject* object = listed.object.Get();
        auto* startable = object != nullptr ? object->GetComponent<IStartable>() : nullptr;
        // Checked again here because the object may be unset or gone by now; a bad entry is logged
        // and skipped so that the others still start.
        if (startable == nullptr) {
            engine::Log::Error(Describe() + ": startable '" +
                               (object != nullptr ? object->Path() : "(missing)") +
                               "' carries no component implementing IStartable; it will not start");
            continue;
        }
        _startables.push_back(AsParticipant(*dynamic_cast<engine::Component*>(startable)));
    }
}

void StartGame::StartLevel() {
    // Closing comes before opening, so an object in both lists ends up active.
    ToggleActiveUI(false, _closedUI);
    ToggleActiveUI(true, _openedUI);
    ToggleActiveArray(true, _characters);
    ToggleActiveArray(true, _startables);
    // Noted before Started is raised, so a handler that asks for RaceSeconds gets a time and not
    // an empty value.
    _startedAt = engine::Time::GameTime();
    Started.Raise();
    Rework::GameSounds::Play(Rework::SoundCue::Go);
    LevelLoader* loader = LevelLoader::Instance();
    // Checked after the race is already running, so without a loader the throw skips only the
    // analytics report.
    if (loader == nullptr) {
        throw engine::InvalidOperationError(
            "StartLevel: no LevelLoader is running to report the level start");
    }
    AnalyticsWrapper::TrackLevelStarted(loader->CurrentLevelIndex());
}

std::optional<float> StartGame::RaceSeconds() const {
    // A negative value means no start has been noted. With a start at 12.5 s and a game time of 40
    // s, the result is 27.5.
    if (_startedAt < 0) {
        return std::nullopt;
    }
    return static_cast<float>(engine::Time::GameTime() - _startedAt);
}

void StartGame::LoadLevel(int levelIndex) {
    LevelLoader* loader = LevelLoader::Instance();
    if (loader == nullptr) {
        throw engine::InvalidOperationError("LoadLevel: no LevelLoader is running");
    }
    loader->StartLevel(levelIndex);
}

void StartGame::ToggleActiveUI(bool isActive, const std::vector<engine::Ref<engine::GameObject>>& uis) {
    for (std::size_t i = 0; i < uis.size(); ++i) {
        if (engine::GameObject* ui = uis[i].Get()) {
            ui->SetActive(isActive);
        } else {
            // A missing object has no path to print, so the message gives its index in the list.
            engine::Log::Error(Describe() + ": UI object " + std::to_string(i) + " is missing");
        }
    }
}

void StartGame::ToggleActiveArray(bool isActive, const std::vector<Participant>& startables) {
    for (const Participant& participant : startables) {
        // The owner is tested before the raw startable pointer is used, because that pointer
        // dangles once the component is destroyed.
        if (participant.owner.IsMissing() || participant.startable == nullptr) {
            continue;  // destroyed since the gate started
        }
        if (isActive) {
            participant.startable->EnableInGame();
        } else {
            participant.startable->DisableInGame();
        }
    }
}

void StartGame::Reflect(engine::TypeBuilder<StartGame>& type) {
    type.Field("_closedUI", &StartGame::_closedUI)
        .Field("_openedUI", &StartGame::_openedUI)
        .Field("_startablesGameObjects", &StartGame::_startablesGameObjects)
        .Method("StartLevel", &StartGame::StartLevel)
        .Method("LoadLevel", &StartGame::LoadLevel);
}
