/*
 * Straightens a tilted character by offsetting its IK effectors: LateUpdate derives one rotation
 * from the character's up to world up, and RotateEffector turns it into a weighted shift for each
 * bone.
 */
#include "game/legacy/thirdperson/MyCharAnimIK.h"

#include "engine/core/Errors.h"
#include "engine/core/Transform.h"

void MyCharAnimIK::Start() {
    MyCharAnimThirdPerson::Start();
    ik = GetComponent<engine::BodyIK>();
    if (ik == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": no BodyIK on its object");
    }
}

void MyCharAnimIK::LateUpdate() {
    MyCharAnimThirdPerson::LateUpdate();
    const engine::Vector3 up = GetTransform().Up();
    if (ik == nullptr || engine::Vector3::Angle(up, engine::Vector3::Up()) <= 0.01f) {
        return;
    }
    const engine::Quaternion toUpright = engine::Quaternion::FromToRotation(up, engine::Vector3::Up());
    RotateEffector(engine::BodyEffector::Body, toUpright, 0.1f);
    RotateEffector(engine::BodyEffector::LeftShoulder, toUpright, 0.2f);
    RotateEffector(engine::BodyEffector::RightShoulder, toUpright, 0.2f);
    RotateEffector(engine::BodyEffector::LeftHand, toUpright, 0.1f);
    RotateEffector(engine::BodyEffector::RightHand, toUpright, 0.1f);
}

void MyCharAnimIK::RotateEffector(engine::BodyEffector effector, engine::Quaternion rotation, float mlp) {
    const engine::Transform* bone = ik->EffectorBone(effector);
    if (bone == nullptr) {
        return;
    }
    // The bone is swung about the character's origin and only a share of the shift is kept: d =
    // (1, 0, 0) turned upright to (0, 1, 0) with a weight of 0.1 adds (-0.1, 0.1, 0).
    const engine::Vector3 d = bone->Position() - GetTransform().Position();
    ik->AddPositionOffset(effector, (rotation * d - d) * mlp);
}
