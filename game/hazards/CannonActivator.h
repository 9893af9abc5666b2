#pragma once

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/frame/IStartable.h"

class Cannon;
class FinishTrigger;
class ICharacter;

/// Groups the cannons on its object and below it: starts them when the race starts (listed as a
/// participant of the level's StartGame) and stops them all when the first racer of either
/// generation finishes.
class CannonActivator : public engine::Component, public IStartable {
public:
    /// StartFire on each cannon, in hierarchy order.
    void EnableInGame() override;
    /// StopFire on each cannon, in hierarchy order.
    void DisableInGame() override;
    /// A racer finished (which one does not matter): DisableInGame.
    void StopCannonFire(ICharacter& character);

    /// The cannons it switches, gathered when it wakes (active ones only).
    std::vector<Cannon*> Cannons() const;

    /// Gathers the cannons and listens to the scene's first FinishTrigger.
    void Awake() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<CannonActivator>&) {}

private:
    void ListenToFinish();

    std::vector<engine::Ref<Cannon>> _cannons;
    engine::Ref<FinishTrigger> _finishTrigger;
    engine::HandlerId _finishHandler = 0;
    engine::HandlerId _firstGenerationHandler = 0;
};
