#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/race/IRacer.h"

namespace Rework {

class WinnableCharacter;

/// The trigger volume below the course: reports every racer whose main body enters it and changes
/// nothing on the racer itself. Sits beside a trigger collider. Like the finish, it reports the two
/// generations by two events.
class FallTrigger : public engine::Component {
public:
    /// A racer fell out; raised on every entry.
    engine::Event<WinnableCharacter&> CharacterFall;
    /// A first-generation racer (an IRacer that is no WinnableCharacter) fell out; a fallen one
    /// turns its collider off, so it is reported once.
    engine::Event<IRacer&> FirstGenerationFall;

    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<FallTrigger>&) {}
};

}  // namespace Rework
