/*
 * Physics is plugged into an engine here: its types are registered, then two frame-phase callbacks
 * are added. One advances the world by a fixed step, the other blends body poses for the frame
 * from the time left over. Both fetch the world and the time from the engine whenever they run.
 */
#include "engine/assets/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

// `Collider` and `Joint` have pure virtual functions and cannot be instantiated, so only concrete
// types are listed; base fields come in through `Base<...>()` in a derived `Reflect`, as in
// `HingeJoint`. A new component needs its own line here.
void RegisterPhysicsTypes(TypeRegistry& types) {
    types.RegisterEnum<ForceMode>("engine.ForceMode", {{"Force", ForceMode::Force},
                                                       {"Acceleration", ForceMode::Acceleration},
                                                       {"Impulse", ForceMode::Impulse},
                                                       {"VelocityChange", ForceMode::VelocityChange}});
    types.RegisterEnum<RigidbodyInterpolation>(
        "engine.RigidbodyInterpolation",
        {{"None", RigidbodyInterpolation::None}, {"Interpolate", RigidbodyInterpolation::Interpolate}});
    types.RegisterEnum<PhysicsMaterialCombine>("engine.PhysicsMaterialCombine",
                                               {{"Average", PhysicsMaterialCombine::Average},
                                                {"Minimum", PhysicsMaterialCombine::Minimum},
                                                {"Multiply", PhysicsMaterialCombine::Multiply},
                                                {"Maximum", PhysicsMaterialCombine::Maximum}});
    types.RegisterEnum<CapsuleDirection>(
        "engine.CapsuleDirection",
        {{"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}});
    types.Register<PhysicsMaterial>("engine.PhysicsMaterial");
    types.Register<Rigidbody>("engine.Rigidbody");
    types.Register<BoxCollider>("engine.BoxCollider");
    types.Register<SphereCollider>("engine.SphereCollider");
    types.Register<CapsuleCollider>("engine.CapsuleCollider");
    types.Register<CharacterController>("engine.CharacterController");
    types.Register<ConeTwistJoint>("engine.ConeTwistJoint");
    types.Register<HingeJoint>("engine.HingeJoint");
}

}  // namespace

void InstallPhysics(Engine& engine) {
    RegisterPhysicsTypes(engine.Types());
    engine.GetService<PhysicsWorld>();
    // The callbacks capture the engine by reference, so it must outlive them. The step length is
    // read at each run, so a changed `fixedDeltaTime` counts from the next step.
    engine.OnPhase(FramePhase::PhysicsSimulate,
                   [&engine] { engine.GetService<PhysicsWorld>().Step(engine.GetTime().fixedDeltaTime); });
    // The first phase after the physics steps: interpolated bodies are placed for this frame.
    engine.OnPhase(FramePhase::PointerEvents, [&engine] {
        const TimeState& time = engine.GetTime();
        // The fraction of a step not yet simulated: 0.005 s left over with a 0.02 s step gives
        // 0.25. A zero step would divide by zero and yields 1 instead.
        const double alpha = time.fixedDeltaTime > 0 ? time.fixedAccumulator / time.fixedDeltaTime : 1.0;
        // Leftover time can exceed one step, say 0.03 s against 0.02 s; the cap turns 1.5 into 1
        // so poses are not extrapolated.
        engine.GetService<PhysicsWorld>().Interpolate(static_cast<float>(std::min(1.0, alpha)));
    });
}

}  // namespace engine
