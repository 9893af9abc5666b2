/*
 * Converts between local and world space and keeps the cached world poses in step with the parent
 * chain. The local values are the only source: world setters translate their argument through the
 * parent's pose and store a local value, which marks the subtree, and the next world read
 * recomputes it. Re-parenting goes through Scene::MoveObject, which owns the object lists, while
 * the parent link here follows through LinkParent.
 */
#include "engine/core/Transform.h"

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// Divides per component and gives 0 where the scale is 0, so a flattened axis yields no infinity
// or NaN from the division: (6, 4, 5) by (2, 0, 1) is (3, 0, 5).
Vector3 SafeDivide(Vector3 v, Vector3 s) {
    // x / 1 is x to the bit: most transforms are unscaled, and this skips the three divides.
    if (s.x == 1.0f && s.y == 1.0f && s.z == 1.0f) {
        return v;
    }
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}
}  // namespace

// The same arithmetic, in the same order, as composing the parent's world pose with the local
// values on every read did, so cached and uncached poses agree to the bit.
void Transform::UpdateWorld() const {
    if (_parent != nullptr) {
        // Recurses up to the nearest ancestor whose pose is still valid, so the parent is unmarked
        // from here on.
        const WorldPose& p = _parent->World();
        // An unmarked child must be on its parent's list, or the parent's next change would miss
        // it and leave a stale pose.
        ListWithParent();
        // Scale first, then rotate, then move: under an unrotated parent at (10, 0, 0) with scale
        // 2, local (1, 0, 0) lands at (12, 0, 0).
        _world.position = p.position + p.rotation * Vector3::Scale(p.scale, _localPosition);
        _world.rotation = p.rotation * _localRotation;
        _world.scale = Vector3::Scale(p.scale, _localScale);
    } else {
        _world.position = _localPosition;
        _world.rotation = _localRotation;
        _world.scale = _localScale;
    }
    _world.inverseRotation = _world.rotation.Inverse();
    _worldDirty = false;
}

void Transform::MarkSubtreeDirty() const {
    _worldDirty = true;
    // The list is emptied as it is walked; a child joins it again when its pose is next computed.
    const Transform* child = _firstListed;
    _firstListed = nullptr;
    while (child != nullptr) {
        // Read before the link is cleared on the next line.
        const Transform* next = child->_nextListed;
        child->_nextListed = nullptr;
        child->_listed = false;
        child->MarkWorldDirty();
        child = next;
    }
}

void Transform::LinkParent(Transform* parent) {
    // Must come before `_parent` changes, because it searches the old parent's list.
    UnlistFromParent();
    _parent = parent;
    MarkWorldDirty();
}

void Transform::UnlistFromParent() {
    if (!_listed) {
        return;
    }
    // Walks the links rather than the nodes, so the head and a middle entry are removed the same
    // way. A listed object has a parent and is on its list, so the search ends.
    const Transform** link = &_parent->_firstListed;
    while (*link != this) {
        link = &(*link)->_nextListed;
    }
    *link = _nextListed;
    _nextListed = nullptr;
    _listed = false;
}

// Under an unrotated parent at (10, 0, 0) with scale 2, world (14, 0, 0) is stored as local (2, 0,
// 0).
void Transform::SetPosition(Vector3 position) {
    const Transform* parent = Parent();
    SetLocalPosition(parent != nullptr ? parent->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(Quaternion rotation) {
    const Transform* parent = Parent();
    // World rotation is parent * local, so the parent's inverse has to be applied from the left.
    SetLocalRotation(parent != nullptr ? parent->World().inverseRotation * rotation : rotation);
}

// SetPosition then SetRotation, with the subtree marked once.
void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    const Vector3 localPosition = _parent != nullptr ? _parent->InverseTransformPoint(position) : position;
    const Quaternion localRotation =
        (_parent != nullptr ? _parent->World().inverseRotation * rotation : rotation).Normalized();
    // Compared after normalizing, since the stored rotation is normalized as well.
    if (SameBits(_localPosition, localPosition) && SameBits(_localRotation, localRotation)) {
        return;
    }
    _localPosition = localPosition;
    _localRotation = localRotation;
    MarkWorldDirty();
}

void Transform::SetForward(Vector3 forward) {
    SetRotation(Quaternion::LookRotation(forward));
}

Vector3 Transform::TransformPoint(Vector3 point) const {
    return Position() + TransformVector(point);
}

Vector3 Transform::InverseTransformPoint(Vector3 point) const {
    return InverseTransformVector(point - Position());
}

Vector3 Transform::TransformVector(Vector3 vector) const {
    const WorldPose& world = World();
    return world.rotation * Vector3::Scale(world.scale, vector);
}

Vector3 Transform::InverseTransformVector(Vector3 vector) const {
    const WorldPose& world = World();
    return SafeDivide(world.inverseRotation * vector, world.scale);
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
    // In Self space the translation is turned but not scaled, so its length is in world units
    // whatever the object's scale.
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
    const Quaternion delta = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying from the right turns about the object's own axes and needs no world pose;
        // the World case multiplies from the left.
        SetLocalRotation(_localRotation * delta);
    } else {
        SetRotation(delta * Rotation());
    }
}

void Transform::Rotate(Vector3 axis, float angleDegrees, Space relativeTo) {
    const Vector3 worldAxis = relativeTo == Space::Self ? TransformDirection(axis) : axis;
    SetRotation(Quaternion::AngleAxis(angleDegrees, worldAxis) * Rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    const Vector3 direction = worldPosition - Position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (direction.SqrMagnitude() > 0.0f) {
        SetRotation(Quaternion::LookRotation(direction, worldUp));
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* newParent = parent != nullptr ? &parent->GetGameObject() : nullptr;
    if (newParent == _owner->Parent()) {
        return;
    }
    // Starts at `parent` itself, so parenting an object to itself throws too.
    for (const Transform* t = parent; t != nullptr; t = t->Parent()) {
        if (t == this) {
            throw InvalidOperationError("cannot parent '" + _owner->Name() + "' to its own descendant");
        }
    }
    // Read before the move, which changes the chain these values derive from.
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    const Vector3 scale = LossyScale();
    Scene* scene = newParent != nullptr ? newParent->GetScene() : _owner->GetScene();
    // Hooks may run inside this call, and they see the old local values under the new parent; the
    // world pose is restored only afterwards.
    Scene::MoveObject(*_owner, newParent, scene);
    if (worldPositionStays) {
        SetRotation(rotation);
        SetPosition(position);
        const Transform* p = Parent();
        // World scale (2, 2, 2) under a parent scale of (4, 1, 1) becomes local (0.5, 2, 2). On an
        // axis where the parent's scale is 0 the local scale becomes 0.
        SetLocalScale(p != nullptr ? SafeDivide(scale, p->LossyScale()) : scale);
    }
}

std::size_t Transform::ChildCount() const {
    return _owner->Children().size();
}

Transform& Transform::GetChild(std::size_t index) const {
    if (index >= _owner->Children().size()) {
        throw ArgumentOutOfRangeError("index");
    }
    return _owner->Children()[index]->GetTransform();
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* found = _owner->FindChild(path);
    return found != nullptr ? &found->GetTransform() : nullptr;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->Parent() != nullptr) {
        t = t->Parent();
    }
    return *t;
}

// An object counts as a child of itself, since the walk starts at `this`.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->Parent()) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

std::size_t Transform::SiblingIndex() const {
    // Throws for a detached root, which has no sibling list.
    return Scene::SiblingIndex(*_owner);
}

void Transform::SetSiblingIndex(std::size_t index) {
    Scene::SetSiblingIndex(*_owner, index);
}

}  // namespace engine
