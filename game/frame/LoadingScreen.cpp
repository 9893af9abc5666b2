/*
 * Turns the level loader's events into canvas and slider changes: LevelLoading shows the canvas,
 * progress moves the bar, and LevelLoaded hides the canvas again. Both components keep the loader
 * they subscribed to in a Ref and unsubscribe from that one, not from whatever Instance() returns
 * later. The splash destroys its own object on the first LevelLoaded it hears.
 */
#include "game/frame/LoadingScreen.h"

#include "engine/core/Errors.h"

void LoadingScreen::Awake() {
    if (engine::Canvas* canvas = _canvas.Get()) {
        // Hidden until the loader announces a change, whatever state the scene gave the canvas.
        canvas->SetEnabled(false);
    }
}

void LoadingScreen::OnEnable() {
    LevelLoader* loader = LevelLoader::Instance();
    if (loader == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": no LevelLoader is running");
    }
    _loader = loader;
    loader->LevelLoading.Add(this, &LoadingScreen::OnLevelLoading);
    loader->LevelLoaded.Add(this, &LoadingScreen::OnLevelLoaded);
    loader->LoadingProgressUpdated.Add(this, &LoadingScreen::OnLoadingProgressUpdated);
}

void LoadingScreen::OnDisable() {
    LevelLoader* loader = _loader.Get();
    // Cleared before the null test, so nothing stale remains even when the loader went first.
    _loader.Reset();
    if (loader == nullptr) {
        return;
    }
    loader->LevelLoading.Remove(this, &LoadingScreen::OnLevelLoading);
    loader->LevelLoaded.Remove(this, &LoadingScreen::OnLevelLoaded);
    loader->LoadingProgressUpdated.Remove(this, &LoadingScreen::OnLoadingProgressUpdated);
}

void LoadingScreen::OnLevelLoading() {
    if (engine::Canvas* canvas = _canvas.Get()) {
        canvas->SetEnabled(true);
    }
}

void LoadingScreen::OnLevelLoaded() {
    if (engine::Canvas* canvas = _canvas.Get()) {
        canvas->SetEnabled(false);
    }
}

void LoadingScreen::OnLoadingProgressUpdated(float progress) {
    if (engine::Slider* bar = _progressBar.Get()) {
        bar->SetValue(progress);
    }
}

void LoadingScreen::Reflect(engine::TypeBuilder<LoadingScreen>& type) {
    type.Field("_canvas", &LoadingScreen::_canvas).Field("_progressBar", &LoadingScreen::_progressBar);
}

void BootSplash::Start() {
    // Unlike LoadingScreen, a missing loader is tolerated here: the splash then subscribes to
    // nothing and stays up.
    if (LevelLoader* loader = LevelLoader::Instance()) {
        _loader = loader;
        loader->LevelLoaded.Add(this, &BootSplash::OnLevelLoaded);
    }
}

void BootSplash::OnDestroy() {
    if (LevelLoader* loader = _loader.Get()) {
        loader->LevelLoaded.Remove(this, &BootSplash::OnLevelLoaded);
    }
}

void BootSplash::OnLevelLoaded() {
    engine::Destroy(GetGameObject());
}
