/*
 * Registers the puppet enums and component types, then hangs three callbacks on the engine's frame
 * phases that all forward to one PuppetSystem service. The physics callback reads the fixed time
 * step anew on each call, so a changed step takes effect at once.
 */
#include "engine/puppet/PuppetModule.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/puppet/BodyIK.h"
#include "engine/puppet/PuppetController.h"
#include "engine/puppet/detail/PuppetSystem.h"

namespace engine {

void InstallPuppet(Engine& engine) {
    // The registered controller type doubles as the mark of an earlier install. Without this
    // return, a second call would add the three callbacks again and drive every body twice per
    // step.
    if (engine.Types().Find("engine.PuppetController") != nullptr) {
        return;
    }
    TypeRegistry& types = engine.Types();
    types.RegisterEnum<PuppetMode>("engine.PuppetMode", {{"Active", PuppetMode::Active},
                                                         {"Kinematic", PuppetMode::Kinematic},
                                                         {"Disabled", PuppetMode::Disabled}});
    types.RegisterEnum<PuppetState>(
        "engine.PuppetState",
        {{"Alive", PuppetState::Alive}, {"Dead", PuppetState::Dead}, {"Frozen", PuppetState::Frozen}});
    types.Register<PuppetController>("engine.PuppetController");
    types.Register<BodyIK>("engine.BodyIK");
    auto& system = engine.GetService<detail::PuppetSystem>();
    engine.OnPhase(FramePhase::PhysicsAnimate, [&engine, &system] {
        system.PhysicsStep(static_cast<float>(engine.GetTime().fixedDeltaTime));
    });
    engine.OnPhase(FramePhase::PointerEvents, [&system] { system.BeforeAnimation(); });
    engine.OnPhase(FramePhase::Animate, [&system] { system.AfterAnimation(); });
}

}  // namespace engine
