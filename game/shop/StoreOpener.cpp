/*
 * Two handlers, registered by name, pass scene changes on to the one level loader; when there is
 * none, they log a warning and do nothing else.
 */
#include "game/shop/StoreOpener.h"

#include "engine/core/Log.h"
#include "game/frame/LevelLoader.h"

void StoreOpener::Reflect(engine::TypeBuilder<StoreOpener>& type) {
    type.Field("_shopScene", &StoreOpener::_shopScene);
    type.Method("IntoStore", &StoreOpener::IntoStore);
    type.Method("BackToLevel", &StoreOpener::BackToLevel);
}

void StoreOpener::IntoStore() {
    if (LevelLoader* loader = LevelLoader::Instance()) {
        loader->LoadScene(_shopScene);
    } else {
        engine::Log::Warning(Describe() + ": no level loader to open the shop");
    }
}

void StoreOpener::BackToLevel() {
    if (LevelLoader* loader = LevelLoader::Instance()) {
        // The level to return to is not kept here: it is the loader's current index, so opening
        // the shop must leave that index alone.
        if (loader->Replaying()) {
            loader->ReplayLevel(loader->CurrentLevelIndex());  // a shop visit keeps a replay a replay
        } else {
            loader->StartLevel(loader->CurrentLevelIndex());
        }
    } else {
        engine::Log::Warning(Describe() + ": no level loader to go back to the level");
    }
}
