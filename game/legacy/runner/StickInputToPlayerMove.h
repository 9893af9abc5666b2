#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"

class Player;
class PlayerMove;
class StickInput;

/// Drives the first-generation player's runner: every physics step in which the Player may run (so
/// that it runs, falls and jumps alike at any frame rate), hands the
/// sideways part of the StickInput direction and its jump to PlayerMove.Move. All three sit on the
/// same object.
class StickInputToPlayerMove : public engine::Component {
public:
    void Start() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<StickInputToPlayerMove>&) {}

private:
    Player* _player = nullptr;
    PlayerMove* _mover = nullptr;
    StickInput* _input = nullptr;
};
