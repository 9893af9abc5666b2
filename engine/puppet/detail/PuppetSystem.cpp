/*
 * Holds non-owning lists of puppets and IK solvers and fans each frame phase out to them. The two
 * animation phases mirror each other: solvers then puppets after animation, puppets then solvers
 * when undoing it.
 */
#include "engine/puppet/detail/PuppetSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/PointerList.h"
#include "engine/core/Scene.h"
#include "engine/puppet/BodyIK.h"
#include "engine/puppet/PuppetController.h"

namespace engine::detail {

void PuppetSystem::Add(PuppetController& puppet) {
    AddOnce(_puppets, puppet);
}

void PuppetSystem::Remove(PuppetController& puppet) {
    std::erase(_puppets, &puppet);
}

void PuppetSystem::Add(BodyIK& ik) {
    AddOnce(_solvers, ik);
}

void PuppetSystem::Remove(BodyIK& ik) {
    std::erase(_solvers, &ik);
}

void PuppetSystem::PhysicsStep(float seconds) {
    for (PuppetController* puppet : _puppets) {
        puppet->PhysicsStep(seconds);
    }
}

void PuppetSystem::BeforeAnimation() {
    // Puppets first: they put back the solved pose, which the solvers then take back to animation.
    for (PuppetController* puppet : _puppets) {
        puppet->RestoreAnimatedPose();
    }
    for (BodyIK* ik : _solvers) {
        ik->RestoreAnimatedPose();
    }
}

// Solving IK first lets the puppets read the solved pose as their animated target; the other way
// round, IK would bend bones already posed from the ragdoll.
void PuppetSystem::AfterAnimation() {
    for (BodyIK* ik : _solvers) {
        ik->Solve();
    }
    for (PuppetController* puppet : _puppets) {
        puppet->AfterAnimation();
    }
}

// The component must already belong to a scene, since the scene pointer is followed unchecked.
PuppetSystem& PuppetSystemOf(const Component& component) {
    return component.GetGameObject().GetScene()->GetEngine().GetService<PuppetSystem>();
}

}  // namespace engine::detail
