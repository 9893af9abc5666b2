#pragma once

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/race/FallTrigger.h"
#include "game/race/FinishEffects.h"
#include "game/race/FinishTrigger.h"
#include "game/race/IRacer.h"
#include "game/race/RunnerPlace.h"
#include "game/race/WinnableCharacter.h"
#include "game/shop/IFinishScreen.h"

namespace Rework {

/// The level's race-outcome root. When created it finds the opponents of both generations, hands
/// the racers' bodies to the placing display and the player's body to every opponent's catch-up
/// boost, and listens to the finish and fall triggers. The player is a racer of either generation.
/// The first finisher of either generation decides the race; a fall makes the fallen racer go limp
/// and, for the player, loses the race in the place behind every opponent still running. The
/// player's result is reported, the placing stops and the end screen shows, once per race: a player
/// who fell out and is then beaten at the finish still shows the defeat, but is not reported or
/// shown the lose screen again.
class WinLoseSetup : public engine::Component {
public:
    /// The set-up; throws engine::InvalidOperationError naming the first missing reference or part,
    /// and then listens to no trigger.
    void Awake() override;
    void OnDestroy() override;

    /// The opponents of both generations found when created, in the engine's order.
    const std::vector<engine::Ref<IRacer>>& Enemies() const { return _enemies; }
    /// The race has been decided by a finisher.
    bool FinishedOnce() const { return _finishedOnce; }

    static void Reflect(engine::TypeBuilder<WinLoseSetup>& t) {
        t.Field("_finishTrigger", &WinLoseSetup::_finishTrigger)
            .Required()
            .Field("_fallTrigger", &WinLoseSetup::_fallTrigger)
            .Required()
            .Field("_runnerPlace", &WinLoseSetup::_runnerPlace)
            .Required()
            .Field("_finishScreen", &WinLoseSetup::_finishScreen)
            .Required()
            .Field("_finishEffects", &WinLoseSetup::_finishEffects)
            .Required()
            .Field("_player", &WinLoseSetup::_player)
            .Required();
    }

private:
    void RequireReferences() const;
    void FindEnemies();
    void HandOutBodies();
    void OnCharacterFinished(WinnableCharacter& winedCharacter);
    void OnFirstGenerationFinished(ICharacter& winedCharacter);
    void Decide(const ICharacter& winedCharacter, engine::Vector3 winnerPosition);
    void OnCharacterFall(WinnableCharacter& character);
    void OnRacerFall(IRacer& racer);
    void OnPlayerWin();
    void OnPlayerLose();

    engine::Ref<FinishTrigger> _finishTrigger;
    engine::Ref<FallTrigger> _fallTrigger;
    engine::Ref<RunnerPlace> _runnerPlace;
    engine::Ref<IFinishScreen> _finishScreen;
    engine::Ref<FinishEffects> _finishEffects;
    engine::Ref<IRacer> _player;
    std::vector<engine::Ref<IRacer>> _enemies;
    std::vector<const IRacer*> _fallenEnemies;  // identities only, never dereferenced
    bool _finishedOnce = false;
    /// The player's result has been reported and shown: a race has one result.
    bool _playerDecided = false;
};

}  // namespace Rework
