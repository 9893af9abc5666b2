#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

/// Shows the level caption "Level <location>-<level>" on the first text label of its object or
/// its children, before its first frame.
class LevelShow : public engine::Component {
public:
    void Start() override;

    static void Reflect(engine::TypeBuilder<LevelShow>& type);

private:
    int _location = 1;
    int _level = 1;
    engine::Text* _levelText = nullptr;
};
