#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace Rework::UI {

/// Shows that a horizontal strip scrolls: the right marker while content lies beyond the
/// viewport's right edge, the left one while it lies beyond the left edge. Checked every frame
/// after the strip moved.
class ScrollHint : public engine::Component {
public:
    bool MoreRight() const { return _moreRight; }
    bool MoreLeft() const { return _moreLeft; }

    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<ScrollHint>& type) {
        type.Field("_viewport", &ScrollHint::_viewport)
            .Field("_content", &ScrollHint::_content)
            .Field("_left", &ScrollHint::_left)
            .Field("_right", &ScrollHint::_right);
    }

private:
    /// Content hidden by less than this (screen pixels) does not count.
    static constexpr float Slack = 2;

    engine::Ref<engine::RectTransform> _viewport;
    engine::Ref<engine::RectTransform> _content;
    engine::Ref<engine::GameObject> _left;
    engine::Ref<engine::GameObject> _right;
    bool _moreLeft = false;
    bool _moreRight = false;
};

}  // namespace Rework::UI
