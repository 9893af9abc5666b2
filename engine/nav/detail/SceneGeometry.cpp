/*
 * Turns the box, sphere and capsule colliders found in object trees into world-space shapes in one
 * NavGeometry. The scene overload passes its roots to the other one, which filters the colliders
 * and gives each to the helper for its shape. Nothing is kept between calls, so later changes to
 * the scene need a new collection.
 */
#include "engine/nav/detail/SceneGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine::detail {

namespace {

// A collider with a Rigidbody on or above it is left out, because the body could carry it away
// from the surface recorded here.
bool IsStaticSolid(const Collider& collider, LayerMask walkable) {
    const GameObject& object = collider.GetGameObject();
    return collider.Enabled() && !collider.IsTrigger() && walkable.Contains(object.Layer()) &&
           object.GetComponentInParent<Rigidbody>() == nullptr;
}

// Mirrored objects have negative scales, and without this their sizes and radii would turn
// negative.
Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

void AddBox(NavGeometry& out, const BoxCollider& box) {
    const Transform& t = box.GetTransform();
    // Scale goes into the size and rotation is passed on separately: size (2, 1, 1) with scale
    // (-3, 1, 1) gives (6, 1, 1).
    const Vector3 size = Vector3::Scale(box.Size(), Abs(t.LossyScale()));
    out.AddBox(t.TransformPoint(box.Center()), t.Rotation(), size);
}

void AddSphere(NavGeometry& out, const SphereCollider& sphere) {
    const Transform& t = sphere.GetTransform();
    const Vector3 scale = Abs(t.LossyScale());
    // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 with scale
    // (1, 2, 3) gives 1.5.
    const float radius = sphere.Radius() * std::max({scale.x, scale.y, scale.z});
    // A half length of 0 reduces the capsule to a sphere, so the choice of axis does not matter.
    out.AddCapsule(t.TransformPoint(sphere.Center()), t.Rotation(), Vector3::Up(), radius, 0);
}

void AddCapsule(NavGeometry& out, const CapsuleCollider& capsule) {
    const Transform& t = capsule.GetTransform();
    const Vector3 scale = Abs(t.LossyScale());
    Vector3 axis;
    float along = 0, across = 0;
    switch (capsule.Direction()) {
        case CapsuleDirection::X:
            axis = Vector3::Right(), along = scale.x, across = std::max(scale.y, scale.z);
            break;
        case CapsuleDirection::Y:
            axis = Vector3::Up(), along = scale.y, across = std::max(scale.x, scale.z);
            break;
        case CapsuleDirection::Z:
            axis = Vector3::Forward(), along = scale.z, across = std::max(scale.x, scale.y);
            break;
    }
    const float radius = capsule.Radius() * across;
    // Height includes both round ends, so the radius comes off each half. Height 2, radius 0.5 and
    // a scale of 3 along the axis give 3 - 0.5 = 2.5; at a scale of 0.2 the result would be -0.3
    // and is raised to 0, leaving a sphere.
    const float halfLength = std::max(0.0f, capsule.Height() * along * 0.5f - radius);
    out.AddCapsule(t.TransformPoint(capsule.Center()), t.Rotation(), axis, radius, halfLength);
}

}  // namespace

NavGeometry CollectStaticGeometry(const Scene& scene, LayerMask walkable) {
    return CollectStaticGeometry(scene.RootObjects(), walkable);
}

NavGeometry CollectStaticGeometry(const std::vector<std::unique_ptr<GameObject>>& roots, LayerMask walkable) {
    NavGeometry geometry;
    for (const auto& root : roots) {
        for (const Collider* collider : root->GetComponentsInChildren<Collider>()) {
            if (!IsStaticSolid(*collider, walkable)) {
                continue;
            }
            // A collider of any other type passes the filter but adds nothing.
            if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
                AddBox(geometry, *box);
            } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
                AddSphere(geometry, *sphere);
            } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(collider)) {
                AddCapsule(geometry, *capsule);
            }
        }
    }
    return geometry;
}

}  // namespace engine::detail
