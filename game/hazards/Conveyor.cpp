/*
 * Scrolls a belt's texture by moving its material offset each frame. Start looks the renderer up
 * once, and without one Update does nothing.
 */
#include "game/hazards/Conveyor.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

void Conveyor::Start() {
    _renderer = GetComponent<engine::MeshRenderer>();
    if (!_renderer) {
        engine::Log::Warning(Describe() + ": no MeshRenderer on the belt; its texture will not scroll");
    }
}

void Conveyor::Update() {
    if (!_renderer) {
        return;
    }
    // The offset grows without bound; the texture repeats.
    engine::Material& material = _renderer->GetMaterial();
    // Scaling by frame time keeps the speed independent of frame rate: 0.5 per second adds 0.01 in
    // a frame of 0.02 seconds.
    const float dt = engine::Time::DeltaTime();
    material.SetTextureOffset(material.TextureOffset() +
                              engine::Vector2(_scrollOffsetX * dt, _scrollOffsetY * dt));
}
