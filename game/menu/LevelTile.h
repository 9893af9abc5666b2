#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Rework::UI {

/// Where a level stands on the world map.
enum class LevelState {
    Locked,   ///< not reached yet
    Won,      ///< won before (or passed on the way to the current level): it can be replayed
    Current,  ///< the level the player goes on with
};

/// One level on the world map: its "W-L" caption, up to three stars and the best time, coloured
/// by its state. Tapping an unlocked tile raises `Clicked` with the level's index.
class LevelTile : public engine::Component {
public:
    struct Look {
        int level = 0;        ///< index in the level list
        std::string caption;  ///< "1-3"
        LevelState state = LevelState::Locked;
        int stars = 0;                     ///< 0 to 3
        std::optional<float> bestSeconds;  ///< none when never won
    };
    void Show(const Look& look);
    const Look& Shown() const { return _look; }

    /// The level's index, when an unlocked tile is tapped.
    engine::Event<int> Clicked;

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<LevelTile>& type) {
        type.Field("_button", &LevelTile::_button)
            .Field("_background", &LevelTile::_background)
            .Field("_caption", &LevelTile::_caption)
            .Field("_detail", &LevelTile::_detail)
            .Field("_stars", &LevelTile::_stars);
    }

private:
    void OnClick();

    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Image> _background;
    engine::Ref<engine::Text> _caption;
    engine::Ref<engine::Text> _detail;
    std::vector<engine::Ref<engine::Image>> _stars;
    Look _look;
};

/// "31.7 s": a race time cut to a tenth of a second, as race clocks show it.
std::string FormatSeconds(float seconds);

}  // namespace Rework::UI
