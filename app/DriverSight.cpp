/*
 * Turns the sweepers, bombs, bumpers and racers of a scene into plain Threat snapshots and uses
 * them to tell the driver what is near him and what a fall should be blamed on. Refresh keeps raw
 * component pointers per kind and gathers them again when the structure version moves; SeeHazards
 * and SeeRacers read current positions and speeds through those pointers, so Refresh has to run
 * before them. SeeThreats, and ObstacleAt after a knock, both fill the shared _all and clear it
 * first. Threat::Clearance then extrapolates a snapshot without going back to the engine.
 */
#include "DriverSight.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/hazards/AddForceObject.h"
#include "game/hazards/FruitBomb.h"
#include "game/hazards/ObstacleDamager.h"
#include "game/race/WinnableCharacter.h"

using engine::Vector3;

namespace {

/// The player's own half width, metres, added to every threat's size.
constexpr float PlayerRadius = 0.45f;
constexpr float Gravity = 9.81f;

float FlatDistance(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

/// Distance in the horizontal plane from `p` to the segment from `a` to `b`.
float SegmentDistance(Vector3 p, Vector3 a, Vector3 b) {
    // Here `length` is the squared length, which is what the projection divides by; a segment of
    // no length gives t = 0, so the distance to `a`. From (0, 0) to (4, 0) with p at (6, 3), t =
    // 24 / 16 = 1.5 is clamped to 1 and the result is hypot(2, 3), about 3.6.
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float length = dx * dx + dz * dz;
    const float t =
        length > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / length, 0.0f, 1.0f) : 0.0f;
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

/// Whether `component` is live and, when `scene` is given, in it.
bool LiveIn(const engine::Component& component, const engine::Scene* scene) {
    // A null scene matches live components of every scene.
    return component.IsActiveAndEnabled() &&
           (scene == nullptr || component.GetGameObject().GetScene() == scene);
}

}  // namespace

// Assumes constant spin and velocity from the moment of the snapshot, so the guess gets worse as
// `seconds` grows.
float Threat::Clearance(Vector3 point, float seconds) const {
    const float t = seconds;
    switch (kind) {
        case Kind::Arm: {
            // The arm turns by spin * t about the vertical (right-handed: a point at (x, z) moves
            // along (spin * z, -spin * x)).
            const float a = angle - spin * t;
            // The segment runs through the hub to both tips, so either half of the arm can hit.
            // The 0.2 m taken off below stands for the arm's thickness, which the segment lacks.
            const Vector3 half(std::cos(a) * radius, 0, std::sin(a) * radius);
            return SegmentDistance(point, position - half, position + half) - PlayerRadius - 0.2f;
        }
        case Kind::Ball: {
            // Free fall from the snapshot: after 1 s gravity has taken 4.9 m off the height that
            // the velocity alone would give.
            const Vector3 at = position + velocity * t + Vector3(0, -0.5f * Gravity * t * t, 0);
            if (at.y < point.y - 0.5f || at.y > point.y + 2.2f) {
                // Far enough to lose against the 4 m that ObstacleAt starts its search with, so a
                // bomb out of reach is not blamed there.
                return 10;  // above the head or already below the deck
            }
            return FlatDistance(point, at) - radius - PlayerRadius;
        }
        case Kind::Wall: {
            // Distance to a rectangle along the x and z axes, 0 on an axis where the point lies
            // within the wall's extent. With radius 2, halfDepth 0.5 and a point 3 m off in x and
            // 1 m in z: hypot(1, 0.5) - 0.45, about 0.67.
            const float dx = std::max(0.0f, std::fabs(point.x - position.x) - radius);
            const float dz = std::max(0.0f, std::fabs(point.z - position.z) - halfDepth);
            return std::hypot(dx, dz) - PlayerRadius;
        }
        case Kind::Racer:
            return FlatDistance(point, position + velocity * t) - radius - PlayerRadius;
    }
    return 10;
}

namespace {

/// The object named `name` nearest to `where` (horizontally) under `transform`, within `nearest`
/// metres; null when none is.
const engine::Transform* NearestNamed(const engine::Transform& transform, const std::string& name,
                                      Vector3 where, float& nearest) {
    // `nearest` is both limit and result: a hit lowers it, so a later child or a later call with
    // the same variable has to be strictly closer to replace what was found. On a tie the first
    // one visited stays, a parent before its children.
    const engine::Transform* found = nullptr;
    if (transform.GetGameObject().Name() == name) {
        if (const float distance = FlatDistance(transform.Position(), where); distance < nearest) {
            nearest = distance;
            found = &transform;
        }
    }
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        if (const engine::Transform* child = NearestNamed(transform.GetChild(i), name, where, nearest)) {
            found = child;
        }
    }
    return found;
}

// Uses z as the distance along the course, rounded to whole metres: z = 86.6 gives "87 m".
std::string Named(const std::string& name, Vector3 at) {
    return name + " at " + std::to_string(static_cast<int>(std::lround(at.z))) + " m";
}

}  // namespace

void DriverSight::Refresh() {
    if (_engine.StructureVersion() == _version) {
        return;
    }
    // Stored before gathering; the pointers below hold good for this version, which is why a look
    // starts with Refresh.
    _version = _engine.StructureVersion();
    // Inactive ones too: a pooled bomb fired again comes back without the lists changing.
    const engine::SceneManager& scenes = _engine.Scenes();
    _arms.clear();
    for (const ObstacleDamager* damager : scenes.FindAll<ObstacleDamager>(true)) {
        _arms.push_back({damager, damager->GetComponent<engine::Rigidbody>(),
                         damager->GetComponent<engine::BoxCollider>()});
    }
    _balls.clear();
    for (const FruitBomb* bomb : scenes.FindAll<FruitBomb>(true)) {
        _balls.push_back(
            {bomb, bomb->GetComponent<engine::Rigidbody>(), bomb->GetComponent<engine::SphereCollider>()});
    }
    _walls.clear();
    for (const AddForceObject* bumper : scenes.FindAll<AddForceObject>(true)) {
        _walls.push_back({bumper, bumper->GetComponent<engine::BoxCollider>()});
    }
    _racers.clear();
    for (const Rework::WinnableCharacter* racer : scenes.FindAll<Rework::WinnableCharacter>(true)) {
        _racers.push_back(
            {racer, racer->GetComponent<engine::NavMeshAgent>(), racer->GetComponent<engine::Rigidbody>()});
    }
}

void DriverSight::SeeHazards(const engine::Scene* scene, std::vector<Threat>& out) const {
    for (const Arm& each : _arms) {
        if (!LiveIn(*each.damager, scene) || each.body == nullptr || each.box == nullptr) {
            continue;
        }
        const engine::Transform& transform = each.damager->GetTransform();
        // The arm's long axis is its local x, so the same axis gives both the angle here and the
        // half length from the box's x size: size 1 at scale 8 gives a radius of 4.
        const Vector3 axis = transform.Right();
        Threat arm;
        arm.kind = Threat::Kind::Arm;
        arm.position = transform.Position();
        arm.radius = each.box->Size().x * transform.LossyScale().x / 2;
        arm.angle = std::atan2(axis.z, axis.x);
        arm.spin = each.body->AngularVelocity().y;
        out.push_back(arm);
    }
    for (const Ball& each : _balls) {
        // A kinematic body is not moved by gravity or its velocity, so the free fall in Clearance
        // would not describe it.
        if (!LiveIn(*each.bomb, scene) || each.body == nullptr || each.body->IsKinematic()) {
            continue;
        }
        Threat ball;
        ball.kind = Threat::Kind::Ball;
        ball.position = each.body->Position();
        ball.velocity = each.body->Velocity();
        ball.radius =
            each.sphere != nullptr ? each.sphere->Radius() * each.bomb->GetTransform().LossyScale().x : 0.5f;
        out.push_back(ball);
    }
    for (const Wall& each : _walls) {
        if (!LiveIn(*each.bumper, scene) || each.box == nullptr) {
            continue;
        }
        const engine::Transform& transform = each.bumper->GetTransform();
        const Vector3 scale = transform.LossyScale();
        Threat wall;
        wall.kind = Threat::Kind::Wall;
        // The box may sit off the object's origin, so its centre is taken through the transform
        // instead of using the object's position.
        wall.position = transform.TransformPoint(each.box->Center());
        wall.radius = each.box->Size().x * scale.x / 2;
        wall.halfDepth = each.box->Size().z * scale.z / 2;
        out.push_back(wall);
    }
}

void DriverSight::SeeRacers(const engine::Scene* scene, const engine::GameObject* self,
                            std::vector<Threat>& out) const {
    for (const Racer& each : _racers) {
        if (!LiveIn(*each.racer, scene) || &each.racer->GetGameObject() == self ||
            each.racer->TriggeredOnce()) {
            continue;
        }
        Threat other;
        other.kind = Threat::Kind::Racer;
        other.position = each.racer->GetTransform().Position();
        // The agent's velocity wins when a racer has both parts, and the body is asked only
        // without an agent.
        if (each.agent != nullptr) {
            other.velocity = each.agent->Velocity();
        } else if (each.body != nullptr) {
            other.velocity = each.body->Velocity();
        }
        other.radius = 0.45f;
        out.push_back(other);
    }
}

std::string DriverSight::ObstacleAt(const engine::Scene* scene, Vector3 where, bool knocked) {
    // The kinds of element that may be to blame: the hazard nearest the player when knocked over,
    // else the places where racers fall.
    std::vector<std::string> kinds;
    if (knocked) {
        Refresh();
        _all.clear();
        SeeHazards(scene, _all);
        // Only hazards whose edge is less than 4 m from the player can be blamed. Racers are not
        // gathered here, which is why the last case of the choice below can only be a wall. With
        // no hazard that close, `kinds` stays empty and the answer is "a racer".
        float nearest = 4;
        for (const Threat& threat : _all) {
            if (const float clearance = threat.Clearance(where, 0); clearance < nearest) {
                nearest = clearance;
                kinds = {threat.kind == Threat::Kind::Arm    ? "Sweeper"
                         : threat.kind == Threat::Kind::Ball ? "Cannon"
                                                             : "BumperWall"};
            }
        }
    } else {
        kinds = {"Gap", "NarrowBridge", "Turn", "Conveyor", "Ramp"};
    }
    // Named where the element itself stands (a cannon beside the track, a sweeper's post), so that
    // every race lost to it names the same place.
    const engine::Transform* best = nullptr;
    std::string bestName;
    // The wider radius after a knock leaves room for an element standing well away from where its
    // arm or fruit struck. The limit is shared by the loops below, so the closest over all kinds
    // and roots wins: a Gap at 5 m gives way to a Turn at 4 m, and a Ramp at 4.5 m changes
    // nothing.
    float nearest = knocked ? 30.0f : 6.0f;
    for (const std::string& kind : scene != nullptr ? kinds : std::vector<std::string>()) {
        for (const auto& root : scene->RootObjects()) {
            if (const engine::Transform* found = NearestNamed(root->GetTransform(), kind, where, nearest)) {
                best = found;
                bestName = kind;
            }
        }
    }
    if (best != nullptr) {
        return Named(bestName, best->Position());
    }
    return Named(knocked ? "a racer" : "course edge", where);
}

void DriverSight::SeeThreats(const engine::Scene* scene, Vector3 from, float range, bool racers,
                             const engine::GameObject* self, std::vector<Threat>& near) {
    Refresh();
    _all.clear();
    SeeHazards(scene, _all);
    if (racers) {
        SeeRacers(scene, self, _all);
    }
    near.clear();
    for (const Threat& threat : _all) {
        // Arms and walls are measured from their edge, since a long arm can reach the driver from
        // a distant hub: at range 12, a hub 15 m away with a half length of 4 counts as 11 and is
        // kept. Balls and racers go by their centre.
        const float reach =
            threat.kind == Threat::Kind::Arm || threat.kind == Threat::Kind::Wall ? threat.radius : 0;
        if (FlatDistance(threat.position, from) - reach <= range) {
            near.push_back(threat);
        }
    }
}
