#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "game/frame/LevelLoader.h"

/// Shows the loading canvas while the level loader changes scenes and its progress on a bar.
class LoadingScreen : public engine::Component {
public:
    void Awake() override;
    /// Subscribes to the live loader's events; throws InvalidOperationError without one.
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<LoadingScreen>& type);

private:
    void OnLevelLoading();
    void OnLevelLoaded();
    void OnLoadingProgressUpdated(float progress);

    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::Slider> _progressBar;
    /// The loader subscribed to, so that the handlers come off even if it goes first.
    engine::Ref<LevelLoader> _loader;
};

/// The boot scene's splash: covers the first frames, before the preload scene's loading screen
/// exists, and goes away for good when the loader has loaded its first level.
class BootSplash : public engine::Component {
public:
    void Start() override;
    void OnDestroy() override;

private:
    void OnLevelLoaded();

    engine::Ref<LevelLoader> _loader;
};
