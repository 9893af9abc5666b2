#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Rework {

class WinnableCharacter;

/// The trigger volume below the course: reports every racer whose main body enters it and changes
/// nothing on the racer itself. Sits beside a trigger collider.
class FallTrigger : public engine::Component {
public:
    /// A racer fell out; raised on every entry.
    engine::Event<WinnableCharacter&> CharacterFall;

    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<FallTrigger>&) {}
};

}  // namespace Rework
