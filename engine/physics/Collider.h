#pragma once

#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsMaterial.h"

class btCollisionObject;
class btCollisionShape;

namespace engine {

class Rigidbody;
namespace detail {
struct Actor;
struct WorldImpl;
}  // namespace detail

/// Base of the shapes that take part in physics. A solid collider on an object with a body, or
/// below one (without a body of its own in between), is part of that body's compound shape; a
/// collider without a body is static. Triggers report overlaps and never push. The collider joins
/// the world in OnEnable and leaves it in OnDisable; sizes (with the object's scale) and the
/// object's layer are taken then, so a later scale or layer change needs a disable and enable.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool trigger);
    /// Null: the default surface (friction 0.6, no bounce, average combine).
    const std::shared_ptr<PhysicsMaterial>& SharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial> material) { _material = std::move(material); }
    /// Centre of the shape in the object's local space, metres.
    Vector3 Center() const { return _center; }
    void SetCenter(Vector3 center);
    /// The body this collider is part of (or follows, for a trigger); null when static or off.
    Rigidbody* AttachedRigidbody() const { return _attachedBody; }
    /// Whether the collider is currently in the physics world.
    bool InWorld() const { return _shape != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Collider>& t) {
        t.Field("_isTrigger", &Collider::_isTrigger)
            .Field("_material", &Collider::_material)
            .Field("_center", &Collider::_center);
    }

protected:
    /// Builds the shape centred on the origin with the object's world `scale` applied.
    virtual std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const = 0;
    /// Rebuilds the shape after a size change (no-op while out of the world).
    void Rebuild();

private:
    friend struct detail::WorldImpl;
    friend class Rigidbody;
    friend class CharacterController;

    bool _isTrigger = false;
    std::shared_ptr<PhysicsMaterial> _material;
    Vector3 _center;

    std::unique_ptr<btCollisionShape> _shape;
    /// Own collision object of a static collider, a trigger or a controller.
    std::unique_ptr<btCollisionObject> _object;
    std::unique_ptr<detail::Actor> _actor;
    std::unique_ptr<detail::Actor> _spareActor;  // kept while the collider has no object
    Rigidbody* _attachedBody = nullptr;
};

}  // namespace engine
