#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/menu/LevelTile.h"

namespace Rework::UI {

/// The world map of the pre-race screen: every world's levels as tiles, locked, won (with the
/// best time and stars) or current. The current tile plays the level the player goes on with; a
/// won one replays that level without moving the player on (LevelLoader::ReplayLevel).
class WorldMap : public engine::Component {
public:
    void Open();
    void Close();
    bool IsOpen() const { return _panel && _panel->ActiveSelf(); }
    /// The tiles in level order (built when the map first opens).
    const std::vector<engine::Ref<LevelTile>>& Tiles() const { return _tiles; }
    /// Where level `index` stands for a player who goes on with level `stored`.
    static LevelState StateOf(int index, int stored);
    /// Loads level `index` from the map: the stored level as usual, a won one as a replay; the
    /// level already on screen just closes the map.
    void Play(int index);

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<WorldMap>& type) {
        type.Field("_openButton", &WorldMap::_openButton)
            .Field("_closeButton", &WorldMap::_closeButton)
            .Field("_panel", &WorldMap::_panel)
            .Field("_worlds", &WorldMap::_worlds)
            .Field("_worldNames", &WorldMap::_worldNames)
            .Field("_tilePrefab", &WorldMap::_tilePrefab)
            .Field("_levelsPerWorld", &WorldMap::_levelsPerWorld)
            .Field("_spacing", &WorldMap::_spacing);
    }

private:
    void Build(int levelCount);
    void Refresh();

    engine::Ref<engine::Button> _openButton;
    engine::Ref<engine::Button> _closeButton;
    engine::Ref<engine::GameObject> _panel;
    /// One row per world; its first text label becomes the world's heading, its tiles its children.
    std::vector<engine::Ref<engine::RectTransform>> _worlds;
    std::vector<std::string> _worldNames;
    std::shared_ptr<engine::PrefabAsset> _tilePrefab;
    int _levelsPerWorld = 5;
    /// Gap between tiles, canvas units.
    float _spacing = 20;
    std::vector<engine::Ref<LevelTile>> _tiles;
};

}  // namespace Rework::UI
