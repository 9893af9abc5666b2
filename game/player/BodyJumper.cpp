/*
 * Runs a jump as a two-state cycle: Jump pushes the body up and sets `_inJump`, and FixedUpdate
 * clears it on landing.
 */
#include "game/player/BodyJumper.h"

#include "game/sound/GameSounds.h"

namespace Rework {

namespace {
// A body rising slower than this (m/s) counts as no longer rising.
constexpr float RisingSpeed = 0.001f;
}  // namespace

void BodyJumper::Init(GroundChecker& groundChecker) {
    _groundChecker = engine::Ref<GroundChecker>(&groundChecker);
}

void BodyJumper::Jump() {
    GroundChecker* checker = _groundChecker.Get();
    engine::Rigidbody* body = _movingBody.Get();
    if (!_canJump || checker == nullptr || body == nullptr || !checker->OnGround() || _inJump) {
        return;
    }
    body->AddForce(engine::Vector3::Up() * _jumpForce, engine::ForceMode::VelocityChange);
    // Raised before `_inJump` is set, so a listener reading InJump() still gets false.
    _jumped();
    _inJump = true;
    GameSounds::PlayAt(SoundCue::Jump, body->Position());
}

void BodyJumper::FixedUpdate() {
    if (!_inJump) {
        return;
    }
    const GroundChecker* checker = _groundChecker.Get();
    const engine::Rigidbody* body = _movingBody.Get();
    // Ground alone is not enough: just after take-off the checker may still report it, but the
    // body then rises far faster than RisingSpeed, so the jump goes on.
    if (checker != nullptr && body != nullptr && checker->OnGround() && body->Velocity().y < RisingSpeed) {
        _inJump = false;
        _landed();
        GameSounds::PlayAt(SoundCue::Landing, body->Position());
    }
}

}  // namespace Rework
