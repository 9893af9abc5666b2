#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

/// Sky gradient, ambient light and fog of the world; of the live instances in the loaded scenes the
/// one enabled last applies (a level's own over the shared scene's), otherwise these defaults do.
class RenderSettings : public Component {
public:
    struct Values {
        Color skyTop{0.36f, 0.62f, 0.95f};
        Color skyHorizon{0.83f, 0.92f, 1.0f};
        Color ambient{0.45f, 0.47f, 0.55f};
        bool fog = true;
        Color fogColor{0.83f, 0.92f, 1.0f};
        /// Metres from the camera where fog begins and where it hides everything.
        float fogStart = 40;
        float fogEnd = 140;
    };

    Values Get() const { return {_skyTop, _skyHorizon, _ambient, _fog, _fogColor, _fogStart, _fogEnd}; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<RenderSettings>& type);

private:
    Color _skyTop = Values{}.skyTop;
    Color _skyHorizon = Values{}.skyHorizon;
    Color _ambient = Values{}.ambient;
    bool _fog = Values{}.fog;
    Color _fogColor = Values{}.fogColor;
    float _fogStart = Values{}.fogStart;
    float _fogEnd = Values{}.fogEnd;
};

}  // namespace engine
