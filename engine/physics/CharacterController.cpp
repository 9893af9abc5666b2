/*
 * Moves a capsule through the physics world by sweeping its shape and stopping at what it hits.
 * Move makes up to two attempts, each going up, sideways and down, with a step lift only in the
 * first and only when walking. SweepTo does a single straight move, SlideHorizontally repeats it
 * along walls, and GroundNormal tells whether the ground is too steep. An attempt works on a local
 * centre until PlaceAt commits it, so a rejected one leaves the object where it was.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

namespace {

constexpr int MaxSlides = 4;
// Motions shorter than this count as none; squared lengths are compared with its square.
constexpr float Tiny = 1e-5f;

// What the capsule's own queries hit: solid colliders whose layer collides with `layer`, never
// the capsule itself.
detail::QueryFilter SolidsAround(const detail::Actor* self, int layer, const detail::WorldImpl& world) {
    detail::QueryFilter filter;
    filter.hitTriggers = false;
    filter.skip = self;
    filter.colliderLayer = layer;
    filter.project = &world.project;
    return filter;
}

Vector3 Horizontal(Vector3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

struct CharacterController::Sweep {
    bool hit = false;
    Vector3 normal;
    Vector3 point;
};

// btCapsuleShape takes the length of the cylinder without its caps: height 2 and radius 0.5 give
// 1. A height below twice the radius gives 0, a sphere.
std::unique_ptr<btCollisionShape> CharacterController::CreateShape(Vector3 scale) const {
    const float radius = std::max(1e-3f, _radius * std::max(scale.x, scale.z));
    return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, _height * scale.y - 2 * radius));
}

void CharacterController::SetHeight(float height) {
    _height = height;
    Rebuild();
}

void CharacterController::SetRadius(float radius) {
    _radius = radius;
    Rebuild();
}

Vector3 CharacterController::WorldCentre() const {
    return GetTransform().TransformPoint(Center());
}

// The transform's position is the object's origin, not the capsule's centre, so it is shifted by
// the difference between the two centres.
void CharacterController::PlaceAt(Vector3 centre) {
    Transform& transform = GetTransform();
    transform.SetPosition(transform.Position() + (centre - WorldCentre()));
    if (InWorld()) {
        detail::WorldOf(*this).SyncStandalone(*this);
    }
}

// Sweeps `motion` plus the skin width and advances `centre` so that the skin stays free.
bool CharacterController::SweepTo(Vector3& centre, Vector3 motion, Sweep& hit) const {
    const float length = motion.Magnitude();
    hit = {};
    // Also guards the division below against a zero length.
    if (length < Tiny) {
        return false;
    }
    const Vector3 direction = motion / length;
    detail::WorldImpl& world = detail::WorldOf(*this);
    const detail::QueryFilter filter = SolidsAround(_actor.get(), GetGameObject().Layer(), world);
    const float reach = length + _skinWidth;
    float fraction = 1;
    const auto& shape = static_cast<const btConvexShape&>(*_shape);
    if (!world.Sweep(shape, centre, centre + direction * reach, filter, fraction, hit.normal, hit.point,
                     nullptr, nullptr)) {
        centre += motion;
        return false;
    }
    hit.hit = true;
    // `fraction` is a share of `reach`, which includes the skin. With length 1, skin 0.08 and a
    // hit at 0.5, the advance is 0.54 - 0.08 = 0.46. The clamp at 0 keeps a capsule already within
    // the skin from being pushed backwards.
    centre += direction * std::clamp(fraction * reach - _skinWidth, 0.0f, length);
    return true;
}

Vector3 CharacterController::SlideHorizontally(Vector3 centre, Vector3 motion, bool& touchedSide) const {
    Vector3 remaining = motion;
    for (int i = 0; i < MaxSlides && remaining.SqrMagnitude() > Tiny * Tiny; ++i) {
        const Vector3 start = centre;
        Sweep hit;
        if (!SweepTo(centre, remaining, hit)) {
            break;
        }
        touchedSide = true;
        // Steps and slopes are handled by the vertical passes; sideways, everything is a wall.
        Vector3 wall = Horizontal(hit.normal).Normalized();
        // A purely vertical normal has no sideways part, so there is no wall direction to slide
        // along.
        if (wall == Vector3::Zero()) {
            break;
        }
        // The unused motion loses its part into the wall: with (0.75, 0, 0.75) left and a wall
        // normal of (-1, 0, 0), the next sweep goes (0, 0, 0.75).
        const Vector3 left = remaining - Horizontal(centre - start);
        remaining = Horizontal(Vector3::ProjectOnPlane(left, wall));
        if (Vector3::Dot(remaining, motion) <= 0) {
            break;  // sliding would turn back: a corner
        }
    }
    return centre;
}

CollisionFlags CharacterController::Move(Vector3 displacement) {
    if (!InWorld()) {
        GetTransform().SetPosition(GetTransform().Position() + displacement);
        return CollisionFlags::None;
    }
    const float length = displacement.Magnitude();
    // Too short or non-finite a displacement moves nothing and repeats the flags of the last move.
    if (!std::isfinite(length) || length < _minMoveDistance) {
        return _flags;
    }
    const Vector3 start = WorldCentre();
    const Vector3 sideways = Horizontal(displacement);
    const float rise = std::max(0.0f, displacement.y);
    const float fall = std::max(0.0f, -displacement.y);
    const bool walking = sideways.SqrMagnitude() > Tiny * Tiny;
    for (float lift : {walking ? _stepOffset : 0.0f, 0.0f}) {
        CollisionFlags flags = CollisionFlags::None;
        Vector3 centre = start;
        Sweep hit;
        // A ceiling met only by the step lift is not reported; Above needs a displacement that
        // itself goes up.
        if (SweepTo(centre, Vector3::Up() * (rise + lift), hit) && rise > 0) {
            flags = flags | CollisionFlags::Above;
        }
        // The part of the lift that was really gained, to be taken back on the way down. With a
        // lift of 0.3 stopped by a ceiling after 0.1, it is 0.1.
        const float lifted = std::max(0.0f, centre.y - start.y - rise);
        bool touchedSide = false;
        centre = SlideHorizontally(centre, sideways, touchedSide);
        if (touchedSide) {
            flags = flags | CollisionFlags::Sides;
        }
        bool steep = false;
        if (SweepTo(centre, Vector3::Down() * (lifted + fall), hit)) {
            steep = Vector3::Angle(GroundNormal(hit.point, hit.normal, centre), Vector3::Up()) > _slopeLimit;
            flags = flags | (steep ? CollisionFlags::Sides : CollisionFlags::Below);
        }
        // Climbing onto ground too steep to walk: try again without the step lift.
        if (steep && lift > 0 && centre.y > start.y + Tiny) {
            // Nothing has been placed yet, so the second attempt starts from `start` again; its
            // lift is 0, so it cannot end up here and always commits.
            continue;
        }
        PlaceAt(centre);
        const float dt = Time::DeltaTime();
        // Measured from the distance actually covered, so a blocked move gives a lower velocity
        // than was asked for.
        _velocity = dt > 0 ? (centre - start) / dt : Vector3::Zero();
        _flags = flags;
        return flags;
    }
    return _flags;
}

Vector3 CharacterController::GroundNormal(Vector3 point, Vector3 sweepNormal, Vector3 centre) const {
    // The sweep's normal at a step's edge is the capsule's own curve; a short ray just inside the
    // edge finds the face it stands on.
    const Vector3 inwards = Horizontal(centre - point).Normalized() * 0.02f;
    detail::WorldImpl& world = detail::WorldOf(*this);
    const detail::QueryFilter filter = SolidsAround(_actor.get(), GetGameObject().Layer(), world);
    RaycastHit ray;
    // Starts 0.05 above the contact and reaches 0.05 below it, enough to find the face beside an
    // edge; if it finds none, the sweep's normal is used.
    if (world.Raycast(point + inwards + Vector3::Up() * 0.05f, Vector3::Down(), 0.1f, filter, &ray)) {
        return ray.normal;
    }
    return sweepNormal;
}

}  // namespace engine
