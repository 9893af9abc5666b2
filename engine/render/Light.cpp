/*
 * Keeps the light listed with the render service only between enabling and disabling, and exposes
 * its colour, intensity and shadow settings to reflection.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderService.h"

namespace engine {

void Light::OnEnable() {
    Engine::Current().GetService<RenderService>().Add(*this);
}

void Light::OnDisable() {
    Engine::Current().GetService<RenderService>().Remove(*this);
}

void Light::Reflect(TypeBuilder<Light>& type) {
    type.Field("_color", &Light::_color)
        .Field("_intensity", &Light::_intensity)
        .Field("_shadows", &Light::_shadows)
        .Field("_shadowStrength", &Light::_shadowStrength);
}

}  // namespace engine
