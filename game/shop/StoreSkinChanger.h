#pragma once

#include "engine/assets/Reflection.h"
#include "game/shop/SkinChanger.h"

/// The shop's 3D preview: one character model that shows the skin being viewed. It starts on the
/// worn skin ("PlayerSkin").
class StoreSkinChanger : public SkinChanger {
public:
    /// The skin shown; 0 until set.
    int CurrentSkin() const { return _currentSkin; }
    /// Hides the skin shown and shows `skinID`. [Limit: 0..SkinsCount() - 1]
    void ChangeSkin(int skinID);

    void Start() override;

    static void Reflect(engine::TypeBuilder<StoreSkinChanger>& type) { type.Base<SkinChanger>(); }

private:
    int _currentSkin = 0;
};
