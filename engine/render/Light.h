#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

/// A directional light shining along its object's forward axis, with an optional shadow map.
/// The first live light lights the scene.
class Light : public Component {
public:
    Color GetColor() const { return _color; }
    float Intensity() const { return _intensity; }
    bool Shadows() const { return _shadows; }
    /// How dark shadowed surfaces get, 0 (no shadow) to 1 (only ambient).
    float ShadowStrength() const { return _shadowStrength; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Light>& type);

private:
    Color _color = Color::White();
    float _intensity = 1;
    bool _shadows = true;
    float _shadowStrength = 0.6f;
};

}  // namespace engine
