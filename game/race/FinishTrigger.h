#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/race/ICharacter.h"

namespace Rework {
class WinnableCharacter;
}

/// The trigger volume across the finish line: every racer whose main body enters it is switched
/// to its win state at once and then reported. Sits beside a trigger collider.
class FinishTrigger : public engine::Component {
public:
    /// A second-generation racer entered, after its Win(); raised on every entry, also after the
    /// race is decided.
    engine::Event<Rework::WinnableCharacter&> CharacterFinished;
    /// A first-generation racer (an ICharacter that is no WinnableCharacter) entered, after its
    /// Win(); a finished one turns its collider off, so it is reported once.
    engine::Event<ICharacter&> FirstGenerationFinished;

    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<FinishTrigger>&) {}
};
