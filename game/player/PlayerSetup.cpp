/*
 * Wires a character's parts together in Awake: it checks the references, builds the adapters, then
 * gives the parts their collaborators through Init. Adapters are stored twice, as plain pointers
 * in _toggleables for switching and as owners in _owned for lifetime, and the two must stay in
 * step. OnEnable and OnDisable act only once _wired is set, which is Awake's last step, so an
 * exception on the way leaves the switching inert.
 */
#include "game/player/PlayerSetup.h"

#include <string>

#include "engine/core/Errors.h"
#include "game/frame/GameStartToToggle.h"
#include "game/frame/ToggleableExtensions.h"
#include "game/hazards/PunchToEffect.h"
#include "game/hazards/PushToEffect.h"
#include "game/player/DoubleTapToJump.h"
#include "game/player/JoystickInputToMover.h"
#include "game/player/MovementToAnimation.h"
#include "game/player/MovingToEffect.h"

namespace Rework {
namespace {

template <class T>
void Require(const engine::Ref<T>& reference, const PlayerSetup& owner, const char* field) {
    if (reference.IsMissing()) {
        throw engine::InvalidOperationError(owner.Describe() + ": " + field + " is not set");
    }
}

}  // namespace

void PlayerSetup::Awake() {
    // The container is emptied before the owners are destroyed, so it does not keep pointers to
    // deleted adapters when Awake runs again.
    _toggleables = ToggleablesContainer();
    _owned.clear();
    _wired = false;
    RequireReferences();
    BuildAdapters();
    InitParts();
    _wired = true;
}

void PlayerSetup::OnEnable() {
    if (_wired) {
        _toggleables.EnableAll();
    }
}

void PlayerSetup::OnDisable() {
    if (_wired) {
        _toggleables.DisableAll();
    }
}

void PlayerSetup::RequireReferences() const {
    Require(_characterAnimator, *this, "_characterAnimator");
    Require(_characterPhysics, *this, "_characterPhysics");
    Require(_characterPuppet, *this, "_characterPuppet");
    Require(_characterRagdoll, *this, "_characterRagdoll");
    Require(_characterEffects, *this, "_characterEffects");
    Require(_bodyJumper, *this, "_bodyJumper");
    Require(_joystickMover, *this, "_joystickMover");
    Require(_groundChecker, *this, "_groundChecker");
    Require(_punchableCharacter, *this, "_punchableCharacter");
    Require(_winnableCharacter, *this, "_winnableCharacter");
    Require(_pushableCharacter, *this, "_pushableCharacter");
    // The stick, the start gate and the double tap are optional, but the stick adapter
    // dereferences the gate, so a stick alone is refused; a gate without a stick is accepted.
    if (_remappedJoystick && !_startGame) {
        throw engine::InvalidOperationError(Describe() + ": _startGame must be set with _remappedJoystick");
    }
    if (_remappedJoystick) {
        static_cast<void>(
            _remappedJoystick->Dragged());  // throws now, naming the stick, when it has no joystick
    }
}

void PlayerSetup::BuildAdapters() {
    JoystickMover& mover = *_joystickMover;
    if (_remappedJoystick) {
        Add(std::make_unique<JoystickInputToMover>(*_remappedJoystick, *_startGame, mover));
    }
    if (_startGame) {
        // Subscribed after the stick adapter: at race start the mover gets its direction first.
        _owned.push_back(ToggleableExtensions::Append(mover, *_bodyJumper));
        // Only this adapter enters the container. The mover and jumper chain goes into _owned
        // alone, so EnableAll does not switch it on directly. The adapter's reference to the chain
        // stays valid as _owned grows, because the vector moves the pointers and not the objects.
        Add(std::make_unique<GameStartToToggle>(*_startGame, *_owned.back()));
    }
    if (_doubleTap) {
        Add(std::make_unique<DoubleTapToJump>(*_doubleTap, *_bodyJumper));
    }
    // These adapters listen from the moment the root is enabled, before the race starts, and
    // MovementToAnimation sets the animator to idle at that point.
    Add(std::make_unique<MovementToAnimation>(mover, *_characterAnimator));
    Add(std::make_unique<PunchToEffect>(*_punchableCharacter, *_characterEffects));
    Add(std::make_unique<PushToEffect>(*_pushableCharacter, *_characterEffects));
    Add(std::make_unique<MovingToEffect>(mover, *_groundChecker, *_characterEffects));
}

void PlayerSetup::InitParts() {
    _bodyJumper->Init(*_groundChecker);
    _punchableCharacter->Init(*_joystickMover, *_characterPuppet, *_characterPhysics, *_characterAnimator,
                              *_characterRagdoll, *_winnableCharacter);
    _pushableCharacter->Init(*_joystickMover, *_characterPuppet, *_characterPhysics, *_characterAnimator,
                             *_characterRagdoll);
    _winnableCharacter->Init(*_joystickMover, *_characterPhysics, *_characterAnimator, *_characterPuppet);
}

void PlayerSetup::Add(std::unique_ptr<IToggleable> adapter) {
    // The plain pointer must be taken before the move on the next line, which leaves adapter null.
    _toggleables.Add(adapter.get());
    _owned.push_back(std::move(adapter));
}

}  // namespace Rework
