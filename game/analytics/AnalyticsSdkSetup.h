#pragma once

#include "engine/core/Component.h"

/// Initialises the game-analytics SDK when created.
class AnalyticsSdkSetup : public engine::Component {
public:
    void Awake() override;
};
