#include "engine/puppet/detail/PuppetSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/puppet/BodyIK.h"
#include "engine/puppet/PuppetController.h"

namespace engine::detail {

namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) {
        list.push_back(&item);
    }
}

template <class T>
void Erase(std::vector<T*>& list, T& item) {
    list.erase(std::remove(list.begin(), list.end(), &item), list.end());
}

}  // namespace

void PuppetSystem::Add(PuppetController& puppet) {
    AddOnce(_puppets, puppet);
}

void PuppetSystem::Remove(PuppetController& puppet) {
    Erase(_puppets, puppet);
}

void PuppetSystem::Add(BodyIK& ik) {
    AddOnce(_solvers, ik);
}

void PuppetSystem::Remove(BodyIK& ik) {
    Erase(_solvers, ik);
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

void PuppetSystem::AfterAnimation() {
    for (BodyIK* ik : _solvers) {
        ik->Solve();
    }
    for (PuppetController* puppet : _puppets) {
        puppet->AfterAnimation();
    }
}

PuppetSystem& PuppetSystemOf(const Component& component) {
    return component.GetGameObject().GetScene()->GetEngine().GetService<PuppetSystem>();
}

}  // namespace engine::detail
