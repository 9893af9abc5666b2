/*
 * Keeps a banner in a scene of its own and decides on every Update whether it is up. Update polls
 * the state of the preference store in order of precedence: held elsewhere, cannot save, not
 * saving. The first condition that applies sets the text; otherwise the canvas is hidden. Awake
 * has to run before the other methods, which use the canvas and label pointers it sets.
 */
#include "game/frame/SaveNotice.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/frame/detail/CodeBuiltUi.h"

namespace {
constexpr int SortingOrder = 900;  // above every level canvas, below the error screen
}

SaveNotice& SaveNotice::Create(engine::Engine& engine) {
    engine::SceneManager& scenes = engine.Scenes();
    engine::Scene& scene = scenes.CreateScene("save-notice");
    engine::GameObject& object = scene.CreateObject("SaveNotice");
    scenes.DontDestroyOnLoad(object);
    return object.AddComponent<SaveNotice>();
}

void SaveNotice::Awake() {
    engine::Scene& scene = *GetGameObject().GetScene();
    // The canvas is a child, so hiding it leaves this component's own object active and Update
    // keeps polling.
    _canvasObject = &scene.CreateObject("SaveNoticeCanvas", &GetGameObject());
    _canvasObject->AddComponent<engine::Canvas>().SetSortingOrder(SortingOrder);
    engine::GameObject& banner = scene.CreateObject("Banner", _canvasObject);
    detail::PlaceRect(banner, {0, 1}, {1, 1}, {0, -70}, {0, 140});
    auto& backdrop = banner.AddComponent<engine::Image>();
    backdrop.SetColor({0.1f, 0.1f, 0.1f, 0.85f});
    backdrop.SetRaycastTarget(false);
    _text = &detail::AddLabel(scene, banner, "Text", {0, 0}, {1000, 120}, 40);
    _canvasObject->SetActive(false);
}

void SaveNotice::Update() {
    const double now = engine::Time::UnscaledTime();
    if (engine::Prefs::HeldElsewhere()) {
        Show(OpenElsewhereText);
        return;
    }
    if (engine::Prefs::CannotSave()) {
        if (_cannotSaveUntil < 0) {
            // Set once and never cleared, so the message gets a single span: first seen at 10 s,
            // it ends at 16 s. Unscaled time lets it run out during a pause too.
            _cannotSaveUntil = now + CannotSaveSeconds;
        }
        if (now < _cannotSaveUntil) {
            Show(CannotSaveText);
            return;
        }
    } else if (!engine::Prefs::Saving()) {
        Show(NotSavingText);
        return;
    }
    // Also reached when the store cannot save and the span is over; the failing-write test is
    // skipped in that case.
    _canvasObject->SetActive(false);
}

void SaveNotice::Show(const char* text) {
    _text->SetText(text);
    _canvasObject->SetActive(true);
}

bool SaveNotice::Showing() const {
    return _canvasObject->ActiveSelf();
}

std::string SaveNotice::Shown() const {
    return Showing() ? _text->GetText() : std::string();
}
