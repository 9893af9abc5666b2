/*
 * Puts one set of sky, ambient and fog values up for use while its component is enabled, by
 * joining and leaving the render service's list.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/RenderService.h"

namespace engine {

void RenderSettings::OnEnable() {
    Engine::Current().GetService<RenderService>().Add(*this);
}

void RenderSettings::OnDisable() {
    // If these settings were in force, the ones enabled before them take over, or the defaults.
    Engine::Current().GetService<RenderService>().Remove(*this);
}

void RenderSettings::Reflect(TypeBuilder<RenderSettings>& type) {
    type.Field("_skyTop", &RenderSettings::_skyTop)
        .Field("_skyHorizon", &RenderSettings::_skyHorizon)
        .Field("_ambient", &RenderSettings::_ambient)
        .Field("_fog", &RenderSettings::_fog)
        .Field("_fogColor", &RenderSettings::_fogColor)
        .Field("_fogStart", &RenderSettings::_fogStart)
        .Field("_fogEnd", &RenderSettings::_fogEnd);
}

}  // namespace engine
