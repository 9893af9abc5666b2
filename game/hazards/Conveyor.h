#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class MeshRenderer;
class Rigidbody;
}  // namespace engine

/// A belt whose surface texture scrolls every frame. It carries no bodies.
class Conveyor : public engine::Component {
public:
    /// Finds the belt's renderer on its own object.
    void Start() override;
    /// Adds (scroll X, scroll Y) × frame time to the main texture offset of the renderer's own material.
    void Update() override;

    static void Reflect(engine::TypeBuilder<Conveyor>& type) {
        type.Field("_conveyorSpeed", &Conveyor::_conveyorSpeed)
            .Field("_scrollOffsetX", &Conveyor::_scrollOffsetX)
            .Field("_scrollOffsetY", &Conveyor::_scrollOffsetY)
            .Field("_thisRb", &Conveyor::_thisRb);
    }

private:
    // Belt speed and body are settings that nothing reads: the belt moves no bodies.
    float _conveyorSpeed = 1;
    /// Texture widths per second.
    float _scrollOffsetX = 0;
    /// Texture heights per second.
    float _scrollOffsetY = 0;
    engine::Ref<engine::MeshRenderer> _renderer;
    engine::Ref<engine::Rigidbody> _thisRb;
};
