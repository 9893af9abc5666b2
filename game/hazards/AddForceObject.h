#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

/// A bumper: knocks over every damagable character its body touches, throwing it away from the
/// bumper's origin. At strength 0 the character still falls, gets up and is immune, but is not thrown.
class AddForceObject : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override;
    /// Knocks over the damagable character on `character`, if it is one; whether it was.
    bool Hit(engine::GameObject& character);

    static void Reflect(engine::TypeBuilder<AddForceObject>& type) {
        type.Field("_force", &AddForceObject::_force);
    }

private:
    /// Velocity change of the thrown character, metres per second.
    float _force = 0;
};

/// A bumper's reach for the characters whose bodies never report touching it: a character
/// controller, or a kinematic body moved by its agent (a static wall meeting a kinematic mover
/// makes no contact report). A trigger collider a little larger than the wall, on a child of the
/// wall's object; a character entering it is hit by the AddForceObject on the nearest parent, as a
/// touch would hit it. Dynamic bodies are left to the wall's own contacts.
class BumperReach : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<BumperReach>&) {}
};
