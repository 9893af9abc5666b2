#pragma once

#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class PuppetController;
class BodyIK;

namespace detail {

/// The enabled puppets and IK solvers of one engine, run by the frame hooks of InstallPuppet.
class PuppetSystem : public Service {
public:
    explicit PuppetSystem(Engine&) {}

    void Add(PuppetController& puppet);
    void Remove(PuppetController& puppet);
    void Add(BodyIK& ik);
    void Remove(BodyIK& ik);

    void PhysicsStep(float seconds);
    void BeforeAnimation();
    void AfterAnimation();

private:
    std::vector<PuppetController*> _puppets;
    std::vector<BodyIK*> _solvers;
};

/// The puppet system of `component`'s engine.
PuppetSystem& PuppetSystemOf(const class Component& component);

}  // namespace detail
}  // namespace engine
