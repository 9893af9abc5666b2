#include "game/GameTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/LevelsContainer.h"

void RegisterGameTypes(engine::TypeRegistry& types) {
    types.Register<LevelsContainer>("LevelsContainer");
    types.Register<LevelLoader>("LevelLoader");
}
