// One physics step of a ragdoll-sized load: 8 chains of 12 dynamic boxes joined by 88 cone-twist
// joints, falling onto 50 static boxes with one trigger over them. Measured through the engine
// (components, transform sync, contact and trigger reports) and as a bare Bullet world built the
// same way. The two runs start from the same state and take the same number of steps.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/BareBullet.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

// Both world builders take their counts, sizes and limits from these constants, so a change here
// alters the engine scene and the bare world together. The tile and zone sizes are written out
// separately in each builder.
constexpr int Chains = 8;
constexpr int LinksPerChain = 12;  // 96 bodies, 88 joints
constexpr int TilesX = 10;
constexpr int TilesZ = 5;  // 50 static boxes
constexpr float LinkLength = 0.5f;
constexpr float LinkWidth = 0.25f;
constexpr float Step = 0.02f;
// The first three seconds: the chains fall, hit the tiles and come to rest (no body sleeps yet).
constexpr int Steps = 150;
// Spans are in degrees. The engine joint takes them as they are, while the bare joint converts
// them to radians.
constexpr float SwingSpan = 30;
constexpr float TwistSpan = 20;

// Links are spaced by their own length, so neighbours touch end to end: link 0 is centred at z =
// -3 and link 11 at z = 2.5. Chains rise by 0.3 each, from y = 3 to y = 5.1, so they land at
// different times.
btVector3 LinkPosition(int chain, int link) {
    return {-7.0f + 2.0f * chain, 3.0f + 0.3f * chain, -3.0f + LinkLength * link};
}

btVector3 TilePosition(int x, int z) {
    return {-18.0f + 4.0f * x, -0.5f, -8.0f + 4.0f * z};
}

/// Counts contact and trigger reports, as game components would receive them.
class ContactCounter : public engine::Component {
public:
    int contacts = 0;
    void OnCollisionEnter(const engine::Collision&) override { ++contacts; }
    void OnTriggerEnter(engine::Collider&) override { ++contacts; }
};

// The casts matter when Bullet is built with double-precision scalars, where brace initialisation
// would otherwise reject the narrowing.
engine::Vector3 ToEngine(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}

// The joint between link i-1 and link i sits at their shared end, its axis along the chain.
void BuildEngineScene(engine::Engine& engine) {
    engine::Scene& scene = engine.Scenes().CreateScene("Bench");
    for (int x = 0; x < TilesX; ++x) {
        for (int z = 0; z < TilesZ; ++z) {
            engine::GameObject& tile = scene.CreateObject("Tile");
            tile.GetTransform().SetPosition(ToEngine(TilePosition(x, z)));
            // This takes the full size; the bare world's btBoxShape takes half extents, hence 2,
            // 0.5, 2 there.
            tile.AddComponent<engine::BoxCollider>().SetSize({4, 1, 4});
        }
    }
    engine::GameObject& zone = scene.CreateObject("Zone");
    zone.GetTransform().SetPosition({0, 1, 0});
    auto& trigger = zone.AddComponent<engine::BoxCollider>();
    // The zone fills y 0..2 over the whole floor. The lowest links start with their underside at
    // 2.875, so the chains begin outside it and enter while falling.
    trigger.SetSize({40, 2, 20});
    trigger.SetTrigger(true);
    zone.AddComponent<ContactCounter>();
    for (int c = 0; c < Chains; ++c) {
        // Reset for each chain, so the first link gets no joint and separate chains stay
        // unconnected: 8 times 11 gives 88 joints.
        engine::Rigidbody* previous = nullptr;
        for (int i = 0; i < LinksPerChain; ++i) {
            engine::GameObject& link = scene.CreateObject("Link");
            link.GetTransform().SetPosition(ToEngine(LinkPosition(c, i)));
            link.AddComponent<engine::BoxCollider>().SetSize({LinkWidth, LinkWidth, LinkLength});
            // No mass, damping or friction is set here, so the component's defaults apply. The
            // bare world writes its values out by hand; setting one here needs the matching change
            // there.
            auto& body = link.AddComponent<engine::Rigidbody>();
            link.AddComponent<ContactCounter>();
            if (previous != nullptr) {
                auto& joint = link.AddComponent<engine::ConeTwistJoint>();
                // The anchor is in the link's own space. Link 1 sits at z = -2.5, so its anchor
                // falls at -2.75, which is also the far end of link 0.
                joint.SetAnchor({0, 0, -LinkLength / 2});
                joint.SetAxis({0, 0, 1});
                joint.SetLimits(SwingSpan, SwingSpan, TwistSpan);
                joint.SetConnectedBody(previous);
            }
            previous = &body;
        }
    }
}

void BM_PhysicsStepEngine(benchmark::State& state) {
    engine::Log::SetConsole(false);
    {
        // The inner scope destroys the engine before console logging is switched back on, so
        // teardown stays quiet too.
        engine::Engine engine;
        engine::InstallPhysics(engine);
        BuildEngineScene(engine);
        engine::PhysicsWorld& world = engine.GetService<engine::PhysicsWorld>();
        // Building the scene is outside the timed loop. Each iteration advances the same world by
        // one more step, so the fixed iteration count decides which part of the fall is measured
        // and at which moment the counters below are read.
        for (auto _ : state) {
            world.Step(Step);
        }
        state.counters["objects"] = world.ObjectCount();
        int built = 0;
        int awake = 0;
        float height = 0;
        for (engine::Rigidbody* body : engine.Scenes().FindAll<engine::Rigidbody>()) {
            awake += body->IsSleeping() ? 0 : 1;
            // Dividing each term by the 96 links makes the sum a mean height, to compare with the
            // bare run's counter as a check that both simulations went alike.
            height += body->Position().y / (Chains * LinksPerChain);
            // The null test comes first because the first link of each chain has no joint.
            built += body->GetComponent<engine::ConeTwistJoint>() != nullptr &&
                     body->GetComponent<engine::ConeTwistJoint>()->IsBuilt();
        }
        state.counters["joints"] = built;
        state.counters["awake"] = awake;
        state.counters["meanHeight"] = height;
    }
    engine::Log::SetConsole(true);
}
BENCHMARK(BM_PhysicsStepEngine)->Iterations(Steps)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The whole frame around the step (FixedUpdate dispatch, routines, Update), for comparison.
void BM_PhysicsFrameEngine(benchmark::State& state) {
    engine::Log::SetConsole(false);
    {
        engine::EngineConfig config;
        config.frameTime = Step;
        engine::Engine engine(config);
        engine::InstallPhysics(engine);
        BuildEngineScene(engine);
        for (auto _ : state) {
            engine.Step();
        }
    }
    engine::Log::SetConsole(true);
}
BENCHMARK(BM_PhysicsFrameEngine)->Iterations(Steps)->Repetitions(5)->Unit(benchmark::kMicrosecond);

/// The same world straight on Bullet: plain box shapes, the same masses, damping and friction.
struct BareWorld : bench::BulletWorld {
    // Bullet keeps plain pointers to shapes. Declared before the object vectors, the shapes are
    // destroyed after them, and one link shape serves all 96 bodies.
    btBoxShape tileShape{btVector3(2, 0.5f, 2)};
    btBoxShape zoneShape{btVector3(20, 1, 10)};
    btBoxShape linkShape{btVector3(LinkWidth / 2, LinkWidth / 2, LinkLength / 2)};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btConeTwistConstraint>> joints;

    BareWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        for (int x = 0; x < TilesX; ++x) {
            for (int z = 0; z < TilesZ; ++z) {
                AddStatic(tileShape, TilePosition(x, z), 0);
            }
        }
        // Without contact response the zone still produces overlaps but pushes nothing, like the
        // engine's trigger.
        AddStatic(zoneShape, btVector3(0, 1, 0), btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Bullet multiplies frictions; sqrt(0.6) on both sides gives the engine's average of 0.6.
        const float friction = std::sqrt(0.6f);
        // Bullet scales velocity by (1 - damping)^dt per step. This inverts that, so a step of
        // 0.02 s divides angular velocity by 1 + 0.05 * 0.02 = 1.001; the damping comes to about
        // 0.049.
        const float angularDamping = 1.0f - std::pow(1.0f + 0.05f * Step, -1.0f / Step);
        for (int c = 0; c < Chains; ++c) {
            btRigidBody* previous = nullptr;
            for (int i = 0; i < LinksPerChain; ++i) {
                btVector3 inertia;
                linkShape.calculateLocalInertia(1, inertia);
                // With no motion state, the body takes its pose from m_startWorldTransform, so the
                // origin has to be set before the body is constructed.
                btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &linkShape, inertia);
                info.m_startWorldTransform.setOrigin(LinkPosition(c, i));
                info.m_friction = friction;
                info.m_angularDamping = angularDamping;
                auto body = std::make_unique<btRigidBody>(info);
                world.addRigidBody(body.get());
                if (previous != nullptr) {
                    AddJoint(*body, *previous);
                }
                // Taken before the move below empties the pointer. The body itself stays where it
                // is on the heap, so this address and the one held by the world remain valid.
                previous = body.get();
                bodies.push_back(std::move(body));
            }
        }
    }
    // The world belongs to the base class and outlives these members, so everything is detached
    // before the vectors free it. Joints go first because they refer to the bodies.
    ~BareWorld() {
        for (auto& joint : joints) {
            world.removeConstraint(joint.get());
        }
        for (auto& body : bodies) {
            world.removeRigidBody(body.get());
        }
        for (auto& object : statics) {
            world.removeCollisionObject(object.get());
        }
    }
    void AddStatic(btCollisionShape& shape, const btVector3& position, int extraFlags) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&shape);
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), position));
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | extraFlags);
        object->setFriction(std::sqrt(0.6f));
        // The mask clears the static bit, so tiles and zone form no pairs with one another, only
        // with the moving links.
        world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        statics.push_back(std::move(object));
    }
    // Frames as the engine builds them: x along the chain, at the shared end of the two links.
    void AddJoint(btRigidBody& own, btRigidBody& other) {
        btMatrix3x3 basis;
        // The rows are given, so the columns are the axes; z ends up on world -x, which keeps the
        // frame right-handed. Bullet's cone-twist joint twists about the frame's x axis.
        basis.setValue(0, 0, -1, 0, 1, 0, 1, 0, 0);  // x -> world z, y -> world y
        // Links start unrotated, so the shared end is half a length back along world z. The same
        // world frame is then expressed in both bodies' spaces, at z = -0.25 in this link and
        // +0.25 in the previous one, and the joint starts without error.
        const btTransform frame(basis, own.getWorldTransform().getOrigin() - btVector3(0, 0, LinkLength / 2));
        auto joint =
            std::make_unique<btConeTwistConstraint>(own, other, own.getWorldTransform().inverse() * frame,
                                                    other.getWorldTransform().inverse() * frame);
        joint->setLimit(SwingSpan * SIMD_RADS_PER_DEG, SwingSpan * SIMD_RADS_PER_DEG,
                        TwistSpan * SIMD_RADS_PER_DEG);
        // The true flag turns off collision between the two joined links, which touch at their
        // ends from the start.
        world.addConstraint(joint.get(), true);
        joints.push_back(std::move(joint));
    }
};

void BM_PhysicsStepBare(benchmark::State& state) {
    BareWorld bare;
    for (auto _ : state) {
        // Zero substeps makes Bullet advance by exactly the given time in one step, with no
        // remainder carried over or interpolated.
        bare.world.stepSimulation(Step, 0, Step);
    }
    // 50 tiles, the zone and 96 links make 147.
    state.counters["objects"] = bare.world.getNumCollisionObjects();
    int awake = 0;
    float height = 0;
    for (const auto& body : bare.bodies) {
        awake += body->isActive() ? 1 : 0;
        height += static_cast<float>(body->getWorldTransform().getOrigin().y()) / (Chains * LinksPerChain);
    }
    state.counters["joints"] = static_cast<double>(bare.joints.size());
    state.counters["awake"] = awake;
    state.counters["meanHeight"] = height;
}
BENCHMARK(BM_PhysicsStepBare)->Iterations(Steps)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// Both worlds side by side, step for step, so that load from other jobs falls on both alike.
void BM_PhysicsStepRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    engine::Log::SetConsole(false);
    // One iteration covers both complete runs, including set-up, so the library's own time is not
    // the step cost; the sums taken by hand below are.
    for (auto _ : state) {
        double engineSeconds = 0;
        double bareSeconds = 0;
        {
            engine::Engine engine;
            engine::InstallPhysics(engine);
            BuildEngineScene(engine);
            engine::PhysicsWorld& world = engine.GetService<engine::PhysicsWorld>();
            BareWorld bare;
            for (int i = 0; i < Steps; ++i) {
                const auto start = Clock::now();
                world.Step(Step);
                // One clock reading ends the engine's interval and starts the bare one, leaving no
                // untimed gap between the two steps.
                const auto middle = Clock::now();
                bare.world.stepSimulation(Step, 0, Step);
                const auto end = Clock::now();
                engineSeconds += std::chrono::duration<double>(middle - start).count();
                bareSeconds += std::chrono::duration<double>(end - middle).count();
            }
        }
        bench::ReportEngineVsBare(state, engineSeconds, bareSeconds, Steps);
    }
    engine::Log::SetConsole(true);
}
BENCHMARK(BM_PhysicsStepRatio)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);

}  // namespace
