/*
 * Builds the caption once, in Start, from two numbers registered in Reflect; if no label is found
 * it logs an error and leaves the scene running.
 */
#include "game/frame/LevelShow.h"

#include <string>

#include "engine/core/Log.h"

void LevelShow::Start() {
    _levelText = GetComponentInChildren<engine::Text>();
    if (_levelText == nullptr) {
        engine::Log::Error(Describe() + ": no text label on the object or below it");
        return;
    }
    _levelText->SetText("Level " + std::to_string(_location) + "-" + std::to_string(_level));
}

void LevelShow::Reflect(engine::TypeBuilder<LevelShow>& type) {
    type.Field("_location", &LevelShow::_location).Field("_level", &LevelShow::_level);
}
