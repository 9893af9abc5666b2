/*
 * Colliders become Bullet shapes here, and the world takes them in or lets them go. A non-null
 * `_shape` marks a collider as in the world, so `OnEnable` builds it before `AddCollider`, while
 * `OnDisable` and `Rebuild` call `RemoveCollider` before letting it go. Size setters go through
 * `Rebuild`; trigger and centre changes keep the shape and only `Rehome` the collider. Each
 * `CreateShape` bakes the world scale into the dimensions and floors them above zero.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

namespace {

// Mirrored objects have negative scale; (-2, 1, 1) becomes (2, 1, 1), so no shape gets a negative
// dimension from it.
Vector3 AbsScale(const Transform& transform) {
    const Vector3 s = transform.LossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

}  // namespace

// Made with the component for the reason Rigidbody makes its own: a first switch-on allocates nothing.
Collider::Collider() : _spareActor(std::make_unique<detail::Actor>()) {}
Collider::~Collider() = default;

void Collider::OnEnable() {
    _shape = CreateShape(AbsScale(GetTransform()));
    detail::WorldOf(*this).AddCollider(*this);
}

void Collider::OnDisable() {
    if (_shape == nullptr) {
        return;
    }
    detail::WorldOf(*this).RemoveCollider(*this);
    // Freed only after the removal, since Bullet's collision objects hold a bare pointer to their
    // shape.
    _shape.reset();
}

void Collider::Rebuild() {
    if (_shape == nullptr) {
        return;
    }
    detail::WorldImpl& world = detail::WorldOf(*this);
    world.RemoveCollider(*this);
    // The scale is read again, so a size change also picks up any scaling done since `OnEnable`.
    _shape = CreateShape(AbsScale(GetTransform()));
    world.AddCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == _isTrigger) {
        return;
    }
    _isTrigger = trigger;
    if (_shape != nullptr) {
        detail::WorldOf(*this).Rehome(*this);
    }
}

void Collider::SetCenter(Vector3 center) {
    _center = center;
    if (_shape != nullptr) {
        detail::WorldOf(*this).Rehome(*this);
    }
}

void BoxCollider::SetSize(Vector3 size) {
    _size = size;
    Rebuild();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(Vector3 scale) const {
    const Vector3 half = Vector3::Scale(_size, scale) * 0.5f;  // a negative size counts as its length
    const btVector3 extents(std::max(std::fabs(half.x), 1e-4f), std::max(std::fabs(half.y), 1e-4f),
                            std::max(std::fabs(half.z), 1e-4f));
    auto box = std::make_unique<btBoxShape>(extents);
    // Bullet keeps the margin inside the box; a thin box must not lose its faces to it.
    const float thinnest = static_cast<float>(std::min({extents.x(), extents.y(), extents.z()}));
    // A half extent of 0.5 gets the full 0.04, one of 0.02 gets 0.01.
    box->setMargin(std::min(0.04f, thinnest * 0.5f));
    return box;
}

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    Rebuild();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(Vector3 scale) const {
    // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2) gives 1.5.
    const float largest = std::max({scale.x, scale.y, scale.z});
    return std::make_unique<btSphereShape>(std::max(1e-4f, _radius * largest));
}

void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    Rebuild();
}

void CapsuleCollider::SetHeight(float height) {
    _height = height;
    Rebuild();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(Vector3 scale) const {
    float along = scale.y;
    float across = std::max(scale.x, scale.z);
    if (_direction == CapsuleDirection::X) {
        along = scale.x;
        across = std::max(scale.y, scale.z);
    } else if (_direction == CapsuleDirection::Z) {
        along = scale.z;
        across = std::max(scale.x, scale.y);
    }
    const float radius = std::max(1e-4f, _radius * across);
    // Bullet's capsule height leaves out the two caps. Height 2 with radius 0.5 leaves a cylinder
    // of 1; height 1 with radius 1 would leave -1, so it becomes 0 and the shape is a sphere 2
    // across.
    const float cylinder = std::max(0.0f, _height * along - 2 * radius);
    switch (_direction) {
        case CapsuleDirection::X:
            return std::make_unique<btCapsuleShapeX>(radius, cylinder);
        case CapsuleDirection::Z:
            return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
}

float PhysicsMaterial::Combine(float first, PhysicsMaterialCombine a, float second,
                               PhysicsMaterialCombine b) {
    // When the two surfaces disagree the greater enumerator decides, so the result does not depend
    // on which comes first, but reordering the enum changes it.
    switch (std::max(a, b)) {
        case PhysicsMaterialCombine::Minimum:
            return std::min(first, second);
        case PhysicsMaterialCombine::Multiply:
            return first * second;
        case PhysicsMaterialCombine::Maximum:
            return std::max(first, second);
        default:
            return (first + second) * 0.5f;
    }
}

}  // namespace engine
