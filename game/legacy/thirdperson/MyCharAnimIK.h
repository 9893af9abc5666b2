#pragma once

#include "engine/puppet/BodyIK.h"
#include "game/legacy/thirdperson/MyCharAnimThirdPerson.h"

/// MyCharAnimThirdPerson for models with full-body IK: while the character is tilted (running
/// along a wall) it pulls the body and hands 10% and the shoulders 20% of the way back to where
/// an upright pose would put them, every frame after the follow step.
class MyCharAnimIK : public MyCharAnimThirdPerson {
public:
    void Start() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<MyCharAnimIK>& type) { type.Base<MyCharAnimThirdPerson>(); }

private:
    void RotateEffector(engine::BodyEffector effector, engine::Quaternion rotation, float mlp);

    engine::BodyIK* ik = nullptr;
};
