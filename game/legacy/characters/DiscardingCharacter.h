#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"

/// A course element that throws first-generation characters off: when its body meets one, the
/// character is knocked over away from the element's origin, the harder the faster the two bodies
/// met (their relative speed at the contact), and at least with `_minForce`. Other bodies are left
/// alone; the character's own immunity after a hit applies as for any hazard.
class DiscardingCharacter : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override;

    /// The throw strength for a contact at `relativeSpeed` m/s.
    float ForceFor(float relativeSpeed) const;

    static void Reflect(engine::TypeBuilder<DiscardingCharacter>& type) {
        type.Field("_minForce", &DiscardingCharacter::_minForce);
    }

private:
    /// Weakest throw, metres per second of velocity change.
    float _minForce = 5;
};
