/*
 * Tracks the shown skin so that a change hides just that pair.
 */
#include "game/shop/StoreSkinChanger.h"

void StoreSkinChanger::ChangeSkin(int skinID) {
    if (_currentSkin >= 0 && _currentSkin < SkinsCount()) {
        DisableElement(_currentSkin);
    }
    EnableElement(skinID);  // out of range throws before the skin changes
    _currentSkin = skinID;
}

void StoreSkinChanger::Start() {
    DisableAll();
    // With no skins, EnableElement would throw even for index 0.
    if (SkinsCount() > 0) {
        _currentSkin = StoredPlayerSkin();
        EnableElement(_currentSkin);
    }
}
