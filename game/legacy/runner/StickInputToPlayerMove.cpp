/*
 * Looks up three sibling components once, throwing from Start if one is missing, then feeds the
 * input's latest state to the mover in each physics step while the player may run.
 */
#include "game/legacy/runner/StickInputToPlayerMove.h"

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "game/legacy/characters/Player.h"
#include "game/legacy/runner/PlayerMove.h"
#include "game/legacy/runner/StickInput.h"

void StickInputToPlayerMove::Start() {
    _player = GetComponent<Player>();
    _mover = GetComponent<PlayerMove>();
    _input = GetComponent<StickInput>();
    if (_player == nullptr || _mover == nullptr || _input == nullptr) {
        throw engine::InvalidOperationError(Describe() +
                                            ": needs Player, PlayerMove and StickInput on its object");
    }
}

void StickInputToPlayerMove::FixedUpdate() {
    if (_mover == nullptr || !_player->IsMoving()) {
        return;
    }
    const StickInput::State& state = _input->GetState();
    // The input's forward part is dropped because PlayerMove adds its own run velocity.
    _mover->Move({state.move.x, 0, 0}, state.jump);
}
