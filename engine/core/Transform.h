#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class GameObject;

enum class Space { World, Self };

/// Position, rotation and scale of a game object, local to its parent. World values are derived
/// from the parent chain (scale is taken component-wise, without shear) and cached: a change of
/// local values or of the parent marks the object and its descendants, and the next read of a world
/// value recomputes the marked chain once. The marking walk visits only the objects whose pose was
/// computed since they were last marked (each parent lists those children), so writing a bone of a
/// skeleton whose mesh parts nobody read touches none of them. Y is up, +Z forward.
class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *_owner; }

    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 position) {
        if (!SameBits(_localPosition, position)) {
            _localPosition = position;
            MarkWorldDirty();
        }
    }
    Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion rotation) {
        const Quaternion normalized = rotation.Normalized();
        if (!SameBits(_localRotation, normalized)) {
            _localRotation = normalized;
            MarkWorldDirty();
        }
    }
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 scale) {
        if (!SameBits(_localScale, scale)) {
            _localScale = scale;
            MarkWorldDirty();
        }
    }
    /// Euler angles in degrees, each in [0, 360).
    Vector3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    /// World-space position in metres.
    Vector3 Position() const { return World().position; }
    void SetPosition(Vector3 position);
    Quaternion Rotation() const { return World().rotation; }
    void SetRotation(Quaternion rotation);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    /// World scale, component-wise product of the chain's local scales.
    Vector3 LossyScale() const { return World().scale; }
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    /// Turns the object so that its forward axis points along `forward`.
    void SetForward(Vector3 forward);

    Vector3 TransformPoint(Vector3 point) const;
    Vector3 InverseTransformPoint(Vector3 point) const;
    /// Rotates a direction (no scale).
    Vector3 TransformDirection(Vector3 direction) const { return Rotation() * direction; }
    Vector3 InverseTransformDirection(Vector3 direction) const { return World().inverseRotation * direction; }
    /// Rotates and scales a vector (no translation).
    Vector3 TransformVector(Vector3 vector) const;
    Vector3 InverseTransformVector(Vector3 vector) const;

    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float angleDegrees, Space relativeTo = Space::Self);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::Up());

    Transform* Parent() const { return _parent; }
    /// Re-parents the object (null: to its scene's root). With `worldPositionStays` the world pose
    /// is kept and the local values change; otherwise the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    std::size_t ChildCount() const;
    Transform& GetChild(std::size_t index) const;
    /// A descendant by '/'-separated child names, or null.
    Transform* Find(std::string_view path) const;
    Transform& Root();
    bool IsChildOf(const Transform& ancestor) const;
    /// Index among the parent's children (or the scene's roots).
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);

private:
    friend class GameObject;
    friend class Scene;

    /// The world pose as the parent chain gives it.
    struct WorldPose {
        Vector3 position;
        Quaternion rotation;
        Quaternion inverseRotation;
        Vector3 scale = Vector3::One();
    };

    const WorldPose& World() const {
        if (_worldDirty) {
            UpdateWorld();
        }
        return _world;
    }
    void UpdateWorld() const;
    /// Marks this object's world pose and its descendants' for recomputing (a local value or the
    /// parent changed). A marked object's descendants are always marked, so the walk stops there.
    void MarkWorldDirty() const {
        if (!_worldDirty) {
            MarkSubtreeDirty();
        }
    }
    void MarkSubtreeDirty() const;
    /// Called by the owner whenever its parent object changes (null: a root).
    void LinkParent(Transform* parent);
    /// Puts this object on its parent's list of children whose pose was computed.
    void ListWithParent() const {
        if (!_listed) {
            _listed = true;
            _nextListed = _parent->_firstListed;
            _parent->_firstListed = this;
        }
    }
    void UnlistFromParent();
    /// Writing back the bits already stored changes no world pose (bones and bodies at rest are
    /// written every frame), so such writes leave the subtree's cache alone. Bitwise, so that a
    /// sign change of zero still counts as a change.
    template <typename T>
    static bool SameBits(const T& a, const T& b) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }

    GameObject* _owner;
    /// The parent object's transform, held here so that the walks up the chain stay within the
    /// transforms.
    Transform* _parent = nullptr;
    /// The children whose pose was computed since this object last marked its children, linked
    /// through their `_nextListed` (intrusive, so that listing allocates nothing). Every child with
    /// an unmarked pose is listed; a listed child may have been marked since by a change of its own.
    mutable const Transform* _firstListed = nullptr;
    mutable const Transform* _nextListed = nullptr;
    mutable bool _listed = false;
    mutable bool _worldDirty = true;
    mutable WorldPose _world;
    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale = Vector3::One();
};

}  // namespace engine
