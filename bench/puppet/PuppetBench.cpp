// Racer puppets (content/prefabs/racer-puppet.prefab.json: 11 ragdoll bodies, 6 cone-twist and 4
// hinge joints, a 60 kg capsule body and the animated model) standing on a static floor: the cost
// of one engine frame of 0.02 s (one physics step) per puppet, alive and dead, against the same
// racers without a puppet, and the eight-puppet step against a bare Bullet world of the same bodies.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BareBullet.h"
#include "engine/EngineModules.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/puppet/PuppetController.h"
#include "game/GameTypes.h"
#include "game/body/CharacterPhysics.h"
#include "game/body/CharacterPuppet.h"

namespace {

constexpr double StepSeconds = 0.02;  // the project's fixed step: one physics step per frame
constexpr int GroundLayer = 3;
constexpr int SettleFrames = 50;  // one second: the puppets settle into their pose (or fall)

/// Counts the physics steps the frames run, so that a figure per frame is one per step.
class StepCounter : public engine::Component {
public:
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

struct Racers {
    std::unique_ptr<engine::Engine> engine;
    std::vector<engine::GameObject*> roots;
    StepCounter* counter = nullptr;
};

engine::Vector3 RacerPosition(int index) {
    return {-7.0f + 2.0f * static_cast<float>(index), 0, 0};
}

// A headless engine over the game's content with `count` copies of `prefab` on a 40 m floor.
Racers MakeRacers(const std::string& prefab, int count) {
    engine::Log::SetConsole(false);
    engine::EngineConfig config;
    config.contentDir = KNOCKABOUT_CONTENT_DIR;
    config.frameTime = StepSeconds;
    Racers racers{std::make_unique<engine::Engine>(config), {}, nullptr};
    engine::Engine& engine = *racers.engine;
    engine::InstallModules(engine);
    RegisterGameTypes(engine.Types());
    engine::Scene& scene = engine.Scenes().CreateScene("Bench");
    engine::GameObject& floor = scene.CreateObject("Floor");
    floor.SetLayer(GroundLayer);  // before the collider joins the world
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
    racers.counter = &floor.AddComponent<StepCounter>();
    std::string error;
    auto asset = engine.Assets().LoadAs<engine::PrefabAsset>(prefab, &error);
    if (!asset) {
        throw std::runtime_error(error);
    }
    for (int i = 0; i < count; ++i) {
        racers.roots.push_back(
            &engine::Instantiate(asset->Root(), RacerPosition(i), engine::Quaternion::Identity()));
    }
    return racers;
}

// Dead as a knock-down makes it: the puppet goes limp and the capsule body stops.
void KillAll(Racers& racers) {
    for (engine::GameObject* root : racers.roots) {
        root->GetComponentInChildren<Rework::CharacterPuppet>()->Dead();
        root->GetComponentInChildren<Rework::CharacterPhysics>()->Disable();
    }
}

// Every puppet kept on its muscles: none rests, even with nothing near it.
void KeepAwake(Racers& racers) {
    for (engine::GameObject* root : racers.roots) {
        for (engine::PuppetController* puppet : root->GetComponentsInChildren<engine::PuppetController>()) {
            puppet->SetRestsWhenClear(false);
        }
    }
}

void ReportState(benchmark::State& state, Racers& racers, int count, int stepsBefore) {
    int awake = 0;
    int bodies = 0;
    for (engine::GameObject* root : racers.roots) {
        for (engine::Rigidbody* body : root->GetComponentsInChildren<engine::Rigidbody>()) {
            ++bodies;
            awake += body->IsSleeping() ? 0 : 1;
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["per_puppet"] =
        benchmark::Counter(frames * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["steps_per_frame"] = (racers.counter->steps - stepsBefore) / frames;
    state.counters["bodies"] = bodies;
    state.counters["awake"] = awake;
}

void RunFrames(benchmark::State& state, const std::string& prefab, bool dead, bool rest = true) {
    const int count = static_cast<int>(state.range(0));
    {
        Racers racers = MakeRacers(prefab, count);
        if (!rest) {
            KeepAwake(racers);
        }
        racers.engine->StepFrames(SettleFrames);
        if (dead) {
            KillAll(racers);
        }
        const int stepsBefore = racers.counter->steps;
        for (auto _ : state) {
            racers.engine->Step(StepSeconds);
        }
        ReportState(state, racers, count, stepsBefore);
    }
    engine::Log::SetConsole(true);
}

void BM_PuppetAlive(benchmark::State& state) {
    RunFrames(state, "prefabs/racer-puppet.prefab.json", false);
}
BENCHMARK(BM_PuppetAlive)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// The same puppets kept on their muscles (as when something is near): bodies pinned and driven.
void BM_PuppetAliveAwake(benchmark::State& state) {
    RunFrames(state, "prefabs/racer-puppet.prefab.json", false, false);
}
BENCHMARK(BM_PuppetAliveAwake)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// Dead from the first measured frame: the ragdolls fall, land and come to rest as frames go on.
void BM_PuppetDead(benchmark::State& state) {
    RunFrames(state, "prefabs/racer-puppet.prefab.json", true);
}
BENCHMARK(BM_PuppetDead)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// The first three seconds after death only: the ragdolls are falling and landing, all awake.
void BM_PuppetDeadFalling(benchmark::State& state) {
    RunFrames(state, "prefabs/racer-puppet.prefab.json", true);
}
BENCHMARK(BM_PuppetDeadFalling)
    ->Arg(1)
    ->Arg(8)
    ->Iterations(150)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

// The animated racer model alone (no bodies at all), so the puppet's share can be told apart.
void BM_RacerWithoutPuppet(benchmark::State& state) {
    RunFrames(state, "prefabs/racer.prefab.json", false);
}
BENCHMARK(BM_RacerWithoutPuppet)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

using bench::FrameRotation;
using bench::ToBt;

/// The puppets' bodies straight on Bullet, read back from the engine after set-up: the same
/// shapes (one compound per body, centred on its centre of mass), masses, damping, friction,
/// layer filtering and joints with their frames and limits. Each step the ragdoll bodies get the
/// velocity that carries them back to their start pose (a bare pin in place of the muscles);
/// the capsule bodies stand on the floor.
struct BareWorld : bench::BulletWorld {
    btBoxShape floorShape{btVector3(20, 0.5f, 20)};
    btCollisionObject floor;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::vector<btRigidBody*> pinned;
    std::vector<btTransform> pinTargets;

    explicit BareWorld(const Racers& racers) {
        world.setGravity(btVector3(0, -9.81f, 0));
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        floor.setFriction(std::sqrt(0.6f));
        world.addCollisionObject(&floor, Group(GroundLayer), btBroadphaseProxy::AllFilter);
        for (engine::GameObject* root : racers.roots) {
            std::vector<std::pair<engine::Rigidbody*, btRigidBody*>> made;
            for (engine::Rigidbody* body : root->GetComponentsInChildren<engine::Rigidbody>()) {
                made.emplace_back(body, AddBody(*body));
            }
            for (auto& [body, bare] : made) {
                for (engine::Joint* joint : body->GetGameObject().GetComponents<engine::Joint>()) {
                    AddJoint(*joint, *bare, Find(made, joint->ConnectedBody()));
                }
            }
            for (engine::PuppetController* puppet :
                 root->GetComponentsInChildren<engine::PuppetController>()) {
                for (const engine::Muscle& muscle : puppet->Muscles()) {
                    btRigidBody* bare = Find(made, muscle.body.Get());
                    bare->forceActivationState(DISABLE_DEACTIVATION);  // the muscles keep them awake
                    pinned.push_back(bare);
                    pinTargets.push_back(bare->getWorldTransform());
                }
            }
        }
    }
    ~BareWorld() {
        for (auto& joint : joints) {
            world.removeConstraint(joint.get());
        }
        for (auto& body : bodies) {
            world.removeRigidBody(body.get());
        }
        world.removeCollisionObject(&floor);
    }
    BareWorld(const BareWorld&) = delete;
    BareWorld& operator=(const BareWorld&) = delete;

    void Step() {
        for (std::size_t i = 0; i < pinned.size(); ++i) {
            btVector3 linear;
            btVector3 angular;
            btTransformUtil::calculateVelocity(pinned[i]->getWorldTransform(), pinTargets[i],
                                               static_cast<btScalar>(StepSeconds), linear, angular);
            pinned[i]->setLinearVelocity(linear);
            pinned[i]->setAngularVelocity(angular);
        }
        world.stepSimulation(static_cast<btScalar>(StepSeconds), 0, static_cast<btScalar>(StepSeconds));
    }

    // Layers as collision groups; ragdoll bodies skip the capsule bodies (the project's matrix).
    static int Group(int layer) { return 1 << layer; }
    static int Mask(int layer) {
        constexpr int Player = 6;
        constexpr int Ragdoll = 8;
        int mask = btBroadphaseProxy::AllFilter;
        if (layer == Player) {
            mask &= ~Group(Ragdoll);
        } else if (layer == Ragdoll) {
            mask &= ~Group(Player);
        }
        return mask;
    }

    static btRigidBody* Find(const std::vector<std::pair<engine::Rigidbody*, btRigidBody*>>& made,
                             const engine::Rigidbody* body) {
        for (const auto& [own, bare] : made) {
            if (own == body) {
                return bare;
            }
        }
        return nullptr;
    }

    std::unique_ptr<btCollisionShape> MakeShape(const engine::Collider& collider) {
        if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&collider)) {
            const engine::Vector3 size = box->Size();
            return std::make_unique<btBoxShape>(
                btVector3(std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)) * 0.5f);
        }
        if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&collider)) {
            return std::make_unique<btSphereShape>(sphere->Radius());
        }
        const auto& capsule =
            dynamic_cast<const engine::CapsuleCollider&>(collider);  // upright in the prefab
        return std::make_unique<btCapsuleShape>(capsule.Radius(),
                                                std::max(0.0f, capsule.Height() - 2 * capsule.Radius()));
    }

    btRigidBody* AddBody(const engine::Rigidbody& body) {
        const engine::Transform& transform = body.GetTransform();
        const engine::Quaternion inverse = transform.Rotation().Inverse();
        const engine::Vector3 centerOfMass = inverse * (body.WorldCenterOfMass() - body.Position());
        auto compound = std::make_unique<btCompoundShape>(false);
        for (engine::Collider* collider : body.GetGameObject().GetComponents<engine::Collider>()) {
            if (collider->IsTrigger()) {
                continue;
            }
            const engine::Vector3 local =
                inverse *
                    (collider->GetTransform().TransformPoint(collider->Center()) - transform.Position()) -
                centerOfMass;
            shapes.push_back(MakeShape(*collider));
            compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(local)),
                                    shapes.back().get());
        }
        btVector3 inertia;
        compound->calculateLocalInertia(body.Mass(), inertia);
        btRigidBody::btRigidBodyConstructionInfo info(body.Mass(), nullptr, compound.get(), inertia);
        info.m_startWorldTransform = btTransform(
            ToBt(transform.Rotation()), ToBt(transform.Position() + transform.Rotation() * centerOfMass));
        info.m_friction = std::sqrt(0.6f);
        const auto damping = [](float drag) {
            return 1.0f - std::pow(1.0f + drag * static_cast<float>(StepSeconds),
                                   -1.0f / static_cast<float>(StepSeconds));
        };
        info.m_linearDamping = damping(body.Drag());
        info.m_angularDamping = damping(body.AngularDrag());
        auto bare = std::make_unique<btRigidBody>(info);
        if (engine::HasFlag(body.Constraints(), engine::RigidbodyConstraints::FreezeRotation)) {
            bare->setAngularFactor(btVector3(0, 0, 0));
        }
        shapes.push_back(std::move(compound));
        const int layer = body.GetGameObject().Layer();
        world.addRigidBody(bare.get(), Group(layer), Mask(layer));
        bodies.push_back(std::move(bare));
        return bodies.back().get();
    }

    void AddJoint(const engine::Joint& joint, btRigidBody& own, btRigidBody* other) {
        if (other == nullptr) {
            return;  // the prefab joins every joint to a parent body
        }
        const engine::Transform& transform = joint.GetTransform();
        const btTransform frame(ToBt(transform.Rotation() * FrameRotation(joint.Axis())),
                                ToBt(transform.TransformPoint(joint.Anchor())));
        const btTransform ownFrame = own.getWorldTransform().inverse() * frame;
        const btTransform otherFrame = other->getWorldTransform().inverse() * frame;
        std::unique_ptr<btTypedConstraint> made;
        if (const auto* cone = dynamic_cast<const engine::ConeTwistJoint*>(&joint)) {
            auto twist = std::make_unique<btConeTwistConstraint>(own, *other, ownFrame, otherFrame);
            twist->setLimit(cone->SwingSpan1() * SIMD_RADS_PER_DEG, cone->SwingSpan2() * SIMD_RADS_PER_DEG,
                            cone->TwistSpan() * SIMD_RADS_PER_DEG);
            made = std::move(twist);
        } else {
            const auto& hinge = dynamic_cast<const engine::HingeJoint&>(joint);
            // Bullet's hinge turns about the frame's z axis, the engine's about x.
            const btMatrix3x3 cycle(0, 0, 1, 1, 0, 0, 0, 1, 0);
            auto bareHinge = std::make_unique<btHingeConstraint>(
                own, *other, btTransform(ownFrame.getBasis() * cycle, ownFrame.getOrigin()),
                btTransform(otherFrame.getBasis() * cycle, otherFrame.getOrigin()));
            if (hinge.UseLimits()) {
                bareHinge->setLimit(hinge.MinAngle() * SIMD_RADS_PER_DEG,
                                    hinge.MaxAngle() * SIMD_RADS_PER_DEG);
            } else {
                bareHinge->setLimit(1, -1);
            }
            made = std::move(bareHinge);
        }
        world.addConstraint(made.get(), !joint.EnableCollision());
        joints.push_back(std::move(made));
    }
};

// Both worlds side by side, frame for frame, so that load from other jobs falls on both alike.
// The engine figure is the whole frame (puppet drive, world step, animation of the models).
void BM_EightPuppetsEngineVsBare(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr int Count = 8;
    constexpr int Frames = 250;
    for (auto _ : state) {
        double engineSeconds = 0;
        double bareSeconds = 0;
        {
            Racers racers = MakeRacers("prefabs/racer-puppet.prefab.json", Count);
            KeepAwake(racers);  // the bare world simulates every body: so does the engine here
            BareWorld bare(racers);
            racers.engine->StepFrames(SettleFrames);
            for (int i = 0; i < SettleFrames; ++i) {
                bare.Step();
            }
            for (int i = 0; i < Frames; ++i) {
                const auto start = Clock::now();
                racers.engine->Step(StepSeconds);
                const auto middle = Clock::now();
                bare.Step();
                const auto end = Clock::now();
                engineSeconds += std::chrono::duration<double>(middle - start).count();
                bareSeconds += std::chrono::duration<double>(end - middle).count();
            }
            state.counters["bare_bodies"] = static_cast<double>(bare.bodies.size());
            state.counters["bare_joints"] = static_cast<double>(bare.joints.size());
            int awake = 0;
            for (const auto& body : bare.bodies) {
                awake += body->isActive() ? 1 : 0;
            }
            state.counters["bare_awake"] = awake;
        }
        bench::ReportEngineVsBare(state, engineSeconds, bareSeconds, Frames);
    }
    engine::Log::SetConsole(true);
}
BENCHMARK(BM_EightPuppetsEngineVsBare)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace
