#pragma once

#include "engine/anim/AnimatedGraphic.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/puppet/CharacterAnimationBase.h"

class MyCharacterThirdPerson;

/// The third-person character's animated model: every frame turns the controller's AnimState
/// into animator parameters ("Forward", "Right", "Turn", "Jump", "JumpLeg", "Crouch", "OnGround",
/// "IsStrafing", "DoubleJump"), smooths "Turn" from the yaw the model made beyond its own root
/// motion, picks the leading leg of a jump from the run cycle, and hands the animator's root
/// motion to the controller. The animation counts as grounded only in the states
/// "Grounded Directional" and "Grounded Strafe".
class MyCharAnimThirdPerson : public engine::CharacterAnimationBase, public engine::IAnimatorMoveHandler {
public:
    void Start() override;
    void Update() override;
    void OnAnimatorMove() override;

    bool AnimationGrounded() const override;
    engine::Vector3 GetPivotPoint() const override;

    static void Reflect(engine::TypeBuilder<MyCharAnimThirdPerson>& type);

    engine::Ref<MyCharacterThirdPerson> characterController;
    float turnSensitivity = 0.2f;
    float turnSpeed = 5;
    float runCycleLegOffset = 0.2f;
    float animSpeedMultiplier = 1;

    static constexpr const char* groundedDirectional = "Grounded Directional";
    static constexpr const char* groundedStrafe = "Grounded Strafe";

protected:
    engine::Animator* animator = nullptr;

private:
    engine::Vector3 lastForward;
    float deltaAngle = 0;
    float jumpLeg = 0;  // unused: the leading leg goes to "JumpLeg" directly
    bool lastJump = false;
};
