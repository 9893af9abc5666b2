#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"

/// A trigger zone that removes the fruit bombs falling into it, 2 seconds of game time after each
/// entry (the earliest scheduled removal wins). Anything else passes untouched.
class ObjectDestroyer : public engine::Component {
public:
    /// Seconds of game time from a bomb's entry to its removal.
    static constexpr float DestroyDelay = 2.0f;

    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<ObjectDestroyer>&) {}
};
