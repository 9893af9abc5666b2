#pragma once

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

/// The third-person demo's scripted input: presses the "Jump" key (space) for `_holdTime` seconds
/// each time the character's z passes the next of `_jumpAtZ` (metres, ascending), through the
/// engine's input queue, as a player's keyboard would. Two marks close together make a double
/// jump: the second press comes in the air after the first was released.
class ThirdPersonDemoDriver : public engine::Component {
public:
    void Update() override;

    /// Presses made so far.
    int Presses() const { return _next; }

    static void Reflect(engine::TypeBuilder<ThirdPersonDemoDriver>& type) {
        type.Field("_character", &ThirdPersonDemoDriver::_character)
            .Field("_jumpAtZ", &ThirdPersonDemoDriver::_jumpAtZ)
            .Field("_holdTime", &ThirdPersonDemoDriver::_holdTime);
    }

private:
    void Press(bool down);

    engine::Ref<engine::Transform> _character;
    std::vector<float> _jumpAtZ;
    float _holdTime = 0.15f;
    int _next = 0;
    bool _held = false;
    double _releaseAt = 0;
};
