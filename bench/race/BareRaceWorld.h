#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "bench/BareBullet.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace racebench {

/// The physics of a running race straight on Bullet, read back from the engine's components: the
/// same static and trigger colliders, bodies (shapes with the objects' scale, centre of mass,
/// masses, damping, gravity, freezes, kinematic flags), joints (frames and limits) and layer
/// filtering (as collision groups), stepped with the same fixed step. No components, transform
/// sync, contact bookkeeping or callbacks. Each step drives every dynamic body with the velocity
/// that carries it to the pose the engine's body reached (a bare pin in place of the muscles,
/// movers and hits); kinematic bodies are placed where the engine's are.
class BareRaceWorld {
public:
    /// Mirrors every active collider, body and joint of the engine's loaded scenes.
    explicit BareRaceWorld(engine::Engine& engine);
    ~BareRaceWorld();
    BareRaceWorld(const BareRaceWorld&) = delete;
    BareRaceWorld& operator=(const BareRaceWorld&) = delete;

    /// After an engine frame, outside any timing: drops bodies whose engine body is gone, adds
    /// new bodies on scene roots (fired bombs, with their velocity), follows kinematic and
    /// collision switches and takes the engine's poses as the next targets.
    void Follow();
    /// `steps` fixed steps (those the engine frame took), the pins set first.
    void Step(int steps);

    int Bodies() const { return static_cast<int>(_bodies.size()); }
    int Joints() const { return static_cast<int>(_joints.size()); }
    int StaticObjects() const { return static_cast<int>(_statics.size()); }
    /// Bodies Bullet holds awake now.
    int Awake() const;
    /// Broadphase pairs (overlapping bounding boxes) after the last step.
    int Pairs() { return _bullet.world.getPairCache()->getNumOverlappingPairs(); }
    /// Contact manifolds holding at least one contact point after the last step.
    int Contacts() const;
    /// Mean distance, metres, between the bare bodies after their steps and the engine poses they
    /// were driven to, as measured by the last `Follow` (how closely the bare world replays the race).
    double Drift() const { return _drift; }

private:
    struct Body {
        engine::Ref<engine::Rigidbody> own;
        const engine::Rigidbody* key = nullptr;                 ///< `own` as mirrored, to forget it once gone
        std::vector<std::unique_ptr<btCollisionShape>> shapes;  ///< the compound last, if any
        std::unique_ptr<btRigidBody> bare;
        int layer = 0;
        bool kinematic = false;
        bool collides = true;
        btTransform target;
    };
    struct Static {
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;
    };

    void AddStatic(const engine::Collider& collider);
    void AddBody(engine::Rigidbody& body);
    void AddJoint(const engine::Joint& joint);
    void Remove(Body& body);
    void Insert(Body& body);
    void ApplyFlags(Body& body);
    Body* Find(const engine::Rigidbody* own);
    int Group(int layer) const { return 1 << layer; }
    int Mask(int layer) const;

    engine::Engine& _engine;
    float _fixedStep;
    bench::BulletWorld _bullet;
    std::vector<Static> _statics;
    std::vector<std::unique_ptr<Body>> _bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> _joints;
    std::unordered_set<const engine::Rigidbody*> _mirrored;
    double _drift = 0;
};

}  // namespace racebench
