#pragma once

#include "engine/assets/LayerMask.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"

namespace Rework {

/// Keeps the player findable among the racers: every renderer of its rig (`_model`, the skins
/// not worn included) shows through whatever hides it in `_seeThrough`, and a ring (`_ring`) lies
/// on the ground under the rendered hips (`_hips`), which the ragdoll moves too. The ring hides
/// while no ground lies within `_groundReach` metres below the hips (a jump, a throw, a fall).
class PlayerHighlight : public engine::Component {
public:
    void Start() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<PlayerHighlight>& t) {
        t.Field("_model", &PlayerHighlight::_model)
            .Field("_hips", &PlayerHighlight::_hips)
            .Field("_ring", &PlayerHighlight::_ring)
            .Field("_seeThrough", &PlayerHighlight::_seeThrough)
            .Field("_groundMask", &PlayerHighlight::_groundMask)
            .Field("_groundReach", &PlayerHighlight::_groundReach);
    }

private:
    engine::Ref<engine::Transform> _model;
    engine::Ref<engine::Transform> _hips;
    engine::Ref<engine::Transform> _ring;
    engine::Color _seeThrough{1, 0.86f, 0.2f, 0.6f};
    engine::LayerMask _groundMask = engine::LayerMask::Everything();
    /// [Limit: > 0]
    float _groundReach = 3;
};

}  // namespace Rework
