/*
 * Shows the levels as rows of tiles, one row per world, and loads the level whose tile is tapped.
 * Open builds the tiles while there are none and refreshes them each time from the loader's stored
 * level and LevelRecords. A tap travels from LevelTile::Clicked to Play, which starts the stored
 * level or replays a won one. A tile's position in _tiles is its level index, and both Build and
 * Refresh depend on that.
 */
#include "game/menu/WorldMap.h"

#include <algorithm>

#include "engine/assets/Instantiate.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/LevelRecords.h"

namespace Rework::UI {

void WorldMap::Awake() {
    if (_openButton) {
        _openButton->OnClick().Add(this, &WorldMap::Open);
    }
    if (_closeButton) {
        _closeButton->OnClick().Add(this, &WorldMap::Close);
    }
    if (_panel) {
        _panel->SetActive(false);
    }
}

void WorldMap::OnDestroy() {
    if (engine::Button* button = _openButton.Get()) {
        button->OnClick().Remove(this, &WorldMap::Open);
    }
    if (engine::Button* button = _closeButton.Get()) {
        button->OnClick().Remove(this, &WorldMap::Close);
    }
}

LevelState WorldMap::StateOf(int index, int stored) {
    // Tested first, so the stored level stays Current even when it has a record. With 3 stored,
    // level 1 is Won, and level 5 is Locked unless it has a best time.
    if (index == stored) {
        return LevelState::Current;
    }
    // Levels before the stored one were passed; after the last level the list starts again, so
    // a won record also unlocks a level behind the stored one.
    return index < stored || LevelRecords::BestSeconds(index) ? LevelState::Won : LevelState::Locked;
}

void WorldMap::Open() {
    const LevelLoader* loader = LevelLoader::Instance();
    if (loader == nullptr) {
        engine::Log::Warning(Describe() + ": no level loader; the map has no levels to show");
        return;
    }
    // The level count is read only for this build; later openings reuse the tiles and just refresh
    // them.
    if (_tiles.empty()) {
        Build(loader->LevelCount());
    }
    Refresh();
    if (_panel) {
        _panel->SetActive(true);
    }
}

void WorldMap::Close() {
    if (_panel) {
        _panel->SetActive(false);
    }
}

void WorldMap::Build(int levelCount) {
    const LevelTile* original =
        _tilePrefab != nullptr ? _tilePrefab->Root().GetComponent<LevelTile>() : nullptr;
    // Checked before anything is created, since the code below copies the tile and divides by
    // _levelsPerWorld.
    if (original == nullptr || _levelsPerWorld <= 0) {
        throw engine::InvalidOperationError(
            Describe() + ": _tilePrefab must be a level tile and _levelsPerWorld positive");
    }
    // The headings are written before any tile is added, because tiles can bring text labels of
    // their own under the same row. A world without a name is headed by its number alone, such as
    // "WORLD 3".
    for (std::size_t world = 0; world < _worlds.size(); ++world) {
        engine::RectTransform* row = _worlds[world].Get();
        engine::Text* heading =
            row != nullptr ? row->GetGameObject().GetComponentInChildren<engine::Text>(true) : nullptr;
        if (heading != nullptr) {
            const std::string name = world < _worldNames.size() ? _worldNames[world] : "";
            heading->SetText("WORLD " + std::to_string(world + 1) + (name.empty() ? "" : " \u2014 " + name));
        }
    }
    for (int index = 0; index < levelCount; ++index) {
        const auto world = static_cast<std::size_t>(index / _levelsPerWorld);
        engine::RectTransform* row = world < _worlds.size() ? _worlds[world].Get() : nullptr;
        if (row == nullptr) {
            engine::Log::Warning(Describe() + ": no row for world " + std::to_string(world + 1) +
                                 "; its levels are left off the map");
            // Stopping here, instead of skipping to the next world, keeps _tiles free of gaps. If
            // later levels were still added, their positions would no longer match their level
            // indices.
            break;
        }
        LevelTile& tile = engine::Instantiate(*original, &row->GetTransform());
        tile.Clicked.Add(this, &WorldMap::Play);
        // Each row lays its tiles out from its centre, as many as the world holds.
        const int column = index % _levelsPerWorld;
        // The last world may be only partly filled: with 12 levels and 5 per world, the third row
        // holds min(5, 12 - 10) = 2 tiles. They sit at -0.5 and +0.5 steps from the centre, while
        // a full row of five runs from -2 to +2 steps. The height stays as the prefab has it.
        const int inRow = std::min(_levelsPerWorld, levelCount - static_cast<int>(world) * _levelsPerWorld);
        if (engine::RectTransform* rect = tile.GetGameObject().GetComponent<engine::RectTransform>()) {
            const float step = rect->Rect().width + _spacing;
            rect->SetAnchoredPosition(
                {(static_cast<float>(column) - static_cast<float>(inRow - 1) / 2) * step,
                 rect->AnchoredPosition().y});
        }
        _tiles.emplace_back(&tile);
    }
}

void WorldMap::Refresh() {
    const LevelLoader* loader = LevelLoader::Instance();
    const int stored = loader != nullptr ? loader->StoredLevelIndex() : 0;
    for (std::size_t i = 0; i < _tiles.size(); ++i) {
        LevelTile* tile = _tiles[i].Get();
        // A destroyed tile is skipped but keeps its place, so the tiles after it still show the
        // right levels.
        if (tile == nullptr) {
            continue;
        }
        const int index = static_cast<int>(i);
        LevelTile::Look look;
        look.level = index;
        // Both numbers count from 1: index 7 with 5 levels per world gives "2-3".
        look.caption =
            std::to_string(index / _levelsPerWorld + 1) + "-" + std::to_string(index % _levelsPerWorld + 1);
        look.state = StateOf(index, stored);
        look.stars = LevelRecords::Stars(index);
        look.bestSeconds = LevelRecords::BestSeconds(index);
        tile->Show(look);
    }
}

void WorldMap::Play(int index) {
    LevelLoader* loader = LevelLoader::Instance();
    if (loader == nullptr) {
        return;
    }
    const int stored = loader->StoredLevelIndex();
    // The state is worked out afresh, since Play is public and can be called without going through
    // a tile's own lock check.
    if (StateOf(index, stored) == LevelState::Locked) {
        return;
    }
    const bool replay = index != stored;
    // Level and mode must both match. If the level on screen is the same but was loaded in the
    // other mode, it is loaded again in the right one.
    if (index == loader->CurrentLevelIndex() && replay == loader->Replaying()) {
        Close();  // that level is on screen already, at its start
        return;
    }
    if (replay) {
        loader->ReplayLevel(index);
    } else {
        loader->StartLevel(index);
    }
}

}  // namespace Rework::UI
