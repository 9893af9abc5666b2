#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"

/// Marks the back of a first-generation opponent's model; it has no behaviour of its own.
class EnemyBack : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<EnemyBack>&) {}
};
