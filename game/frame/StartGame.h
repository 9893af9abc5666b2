#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/frame/IStartable.h"

/// A scene object listed as a race participant. Reading it from content checks that the object
/// carries a component implementing IStartable, so a scene that lists any other object fails to
/// load (and fails the content check) with a message naming the object.
struct StartableObject {
    engine::Ref<engine::GameObject> object;
};

template <>
struct engine::FieldTraits<StartableObject> {
    static void Read(const JsonValue& v, StartableObject& out, ReadContext& c);
    static void Copy(StartableObject& copy, const StartableObject& original, const CopyContext& c) {
        FieldTraits<Ref<GameObject>>::Copy(copy.object, original.object, c);
    }
};

/// The race start gate of a level. `StartLevel` (bound to the start button) swaps the pre-race UI
/// for the race UI, starts the first-generation characters and then the listed participants,
/// raises `Started` and reports the level start. No per-frame behaviour.
class StartGame : public engine::Component {
public:
    /// Begins the race; may be called again, which repeats every step. A participant's failure
    /// ends it there: later participants, `Started` and the report do not run.
    void StartLevel();
    /// Hides the pre-race UI ahead of the start (the countdown after the start button).
    void ClosePreRaceUI() { ToggleActiveUI(false, _closedUI); }
    /// Loads level `levelIndex` of the level list in place of the current one.
    void LoadLevel(int levelIndex);
    /// Sets each object's active state, in order (missing objects are logged and skipped).
    void ToggleActiveUI(bool isActive, const std::vector<engine::Ref<engine::GameObject>>& uis);

    /// A participant with the object whose life it follows.
    struct Participant {
        engine::Ref<engine::Component> owner;
        IStartable* startable = nullptr;
    };
    /// EnableInGame (or DisableInGame) on each live participant, in order.
    void ToggleActiveArray(bool isActive, const std::vector<Participant>& startables);

    /// The race begins; raised once per StartLevel, after every participant started.
    engine::Event<> Started;
    /// Game seconds since the race started (the last StartLevel); none before it.
    std::optional<float> RaceSeconds() const;

    void Start() override;

    static void Reflect(engine::TypeBuilder<StartGame>& type);

private:
    static std::vector<Participant> FindCharacters();

    std::vector<engine::Ref<engine::GameObject>> _closedUI;
    std::vector<engine::Ref<engine::GameObject>> _openedUI;
    std::vector<StartableObject> _startablesGameObjects;
    std::vector<Participant> _characters;
    std::vector<Participant> _startables;
    double _startedAt = -1;
};
