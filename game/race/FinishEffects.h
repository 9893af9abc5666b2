#pragma once

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/ParticleSystem.h"

/// The finish celebration: lines the finish effects up with the first finisher across the
/// course, switches them on and turns the race camera round to look back at the finish.
class FinishEffects : public engine::Component {
public:
    /// `characterPosition`: the first finisher's world position. Only its x is used. The camera
    /// turn is skipped when the camera or its target is missing.
    void ShowEffects(engine::Vector3 characterPosition);

    static void Reflect(engine::TypeBuilder<FinishEffects>& t) {
        t.Field("_effects", &FinishEffects::_effects)
            .Field("_finishCameraTarget", &FinishEffects::_finishCameraTarget)
            .Field("_virtualCamera", &FinishEffects::_virtualCamera);
    }

private:
    void TurnCamera(float finisherX);

    /// Their objects are activated at the finish.
    std::vector<engine::Ref<engine::ParticleSystem>> _effects;
    /// What the race camera follows and looks at after the finish.
    engine::Ref<engine::Transform> _finishCameraTarget;
    engine::Ref<engine::FollowCamera> _virtualCamera;
};
