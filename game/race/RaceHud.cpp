/*
 * Places the race's screen aids: a marker over the player, the places-gained popup, the touch
 * hints and the progress strip. Marker, popup and strip share a RunnerPlace that they read or
 * listen to, and its RaceOver() takes them off the screen. Marker and strip recompute their
 * positions in LateUpdate, while the popup is started by an event and then moved by Update. The
 * popup runs on game time and the moving hints on unscaled time, so a pause freezes only the
 * popup.
 */
#include "game/race/RaceHud.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/body/IRacerBody.h"
#include "game/race/RunnerPlace.h"

void PlayerMarker::LateUpdate() {
    auto* rect = GetComponent<engine::RectTransform>();
    const engine::Camera* camera = engine::Camera::Main();
    if (rect == nullptr || camera == nullptr || !_target) {
        return;
    }
    const engine::Vector3 screen =
        camera->WorldToScreenPoint(_target->Position() + engine::Vector3::Up() * _height);
    const engine::Canvas* canvas = rect->GetCanvas();
    // Screen pixels become reference pixels by division: at a scale factor of 2, x = 1080 lands at
    // 540. A missing canvas or a factor of zero counts as 1, which also avoids dividing by zero.
    const float scale = canvas != nullptr && canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1.0f;
    // Anchored at the canvas's bottom left, so the anchored position is the screen point in
    // reference pixels.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 0});
    // Hiding moves the rect far off the canvas and leaves the object active, so this method brings
    // it back once the point is in front of the camera again.
    const bool shown = screen.z > 0 && !(_place && _place->RaceOver());
    rect->SetAnchoredPosition(shown ? engine::Vector2{screen.x / scale, screen.y / scale}
                                    : engine::Vector2{-10000, -10000});
}

void OvertakePop::Start() {
    // Taken before the first rise, since Update offsets from this position and returns to it.
    if (auto* rect = GetComponent<engine::RectTransform>()) {
        _home = rect->AnchoredPosition();
    }
    if (auto* text = GetComponent<engine::Text>()) {
        text->SetEnabled(false);
    }
    if (_place) {
        _place->PlacesGained.Add(this, &OvertakePop::Show);
        _subscribed = true;
    }
}

void OvertakePop::OnDestroy() {
    if (_subscribed && _place) {
        _place->PlacesGained.Remove(this, &OvertakePop::Show);
    }
}

// A gain during a running rise restarts the clock and replaces the number; the two gains are not
// added up.
void OvertakePop::Show(int places) {
    if (auto* text = GetComponent<engine::Text>()) {
        text->SetText("+" + std::to_string(places));
        text->SetEnabled(true);
    }
    _shownAt = engine::Time::GameTime();
}

void OvertakePop::Update() {
    auto* text = GetComponent<engine::Text>();
    auto* rect = GetComponent<engine::RectTransform>();
    if (_shownAt < 0 || text == nullptr || rect == nullptr) {
        return;
    }
    // Share of the rise done: 0.45 s gives 0.5, which is 35 pixels up.
    const auto t = static_cast<float>((engine::Time::GameTime() - _shownAt) / Seconds);
    if (t >= 1 || (_place && _place->RaceOver())) {
        text->SetEnabled(false);
        rect->SetAnchoredPosition(_home);
        _shownAt = -1;
        return;
    }
    rect->SetAnchoredPosition({_home.x, _home.y + Rise * t});
    engine::Color color = text->GetColor();
    // Opaque for the first 60 percent, then linear to zero: t = 0.8 gives an alpha of 0.5.
    color.a = t < 0.6f ? 1.0f : 1 - (t - 0.6f) / 0.4f;
    text->SetColor(color);
}

void FirstRunHint::OnEnable() {
    if (engine::Prefs::GetInt(SeenPref, 0) != 0) {
        GetGameObject().SetActive(false);
    }
}

void FirstRunHint::Update() {
    if (engine::Input::TouchCount() > 0 || engine::Input::GetMouseButton(0)) {
        engine::Prefs::SetInt(SeenPref, 1);
        GetGameObject().SetActive(false);
        return;
    }
    if (_finger) {
        // Real time: the hint moves while the race runs at any time scale.
        const auto t = static_cast<float>(engine::Time::UnscaledTime());
        // One swing to both sides takes about 2.5 s (2 pi / 2.5); the height set in the scene is
        // kept.
        _finger->SetAnchoredPosition({std::sin(t * 2.5f) * Reach, _finger->AnchoredPosition().y});
    }
}

void DoubleTapHint::Update() {
    const double t = std::fmod(engine::Time::UnscaledTime(), Cycle);
    constexpr double Press = 0.14;  // seconds of one tap
    float scale = 1;
    // The taps fill 0 to 0.14 s and 0.26 to 0.40 s of the cycle; the remaining 0.8 s is the rest.
    for (const double start : {0.0, 0.26}) {
        if (t >= start && t < start + Press) {
            // Half a sine wave: the scale goes from 1 to 0.7 at mid-tap and back to 1, so it
            // doesn't jump at either end.
            scale = 1 - 0.3f * static_cast<float>(std::sin((t - start) / Press * 3.14159265));
        }
    }
    GetTransform().SetLocalScale({scale, scale, 1});
}

void ControlsHint::Start() {
    auto* text = GetComponent<engine::Text>();
    if (text != nullptr && !_keysText.empty() && !engine::Input::TouchScreenPresent()) {
        text->SetText(_keysText);
    }
}

float ProgressStrip::Progress(const engine::Vector3& position, const engine::Vector3& start,
                              const engine::Vector3& finish, const engine::Vector3& forward) {
    const float length = engine::Vector3::Dot(finish - start, forward);
    // Written as a negated comparison so that a NaN length also gives 0. The length of `forward`
    // cancels out in the division below: 50 m covered of 200 m is 0.25 for any scale of it.
    if (!(std::abs(length) > 1e-4f)) {
        return 0;
    }
    return std::clamp(engine::Vector3::Dot(position - start, forward) / length, 0.0f, 1.0f);
}

void ProgressStrip::Start() {
    if (_dot) {
        _dot->GetGameObject().SetActive(false);  // a template
    }
}

void ProgressStrip::MakeDots() {
    // One dot for each entry, even one whose body is gone, because LateUpdate pairs dots and
    // opponents by index.
    for (std::size_t i = 0; i < _place->Enemies().size() && _dot; ++i) {
        engine::GameObject& copy = engine::Instantiate(_dot->GetGameObject(), &GetTransform());
        copy.SetActive(true);
        _enemyDots.emplace_back(copy.GetComponent<engine::RectTransform>());
    }
    if (_playerDot) {
        _playerDot->GetTransform().SetSiblingIndex(GetTransform().ChildCount() -
                                                   1);  // over the opponents' dots
    }
}

void ProgressStrip::LateUpdate() {
    if (!_place || _place->Player() == nullptr || _place->Finish() == nullptr) {
        return;
    }
    if (_place->RaceOver()) {
        GetGameObject().SetActive(false);
        return;
    }
    // The strip's zero is where the player stands on the first frame that has both a player and a
    // finish. The dots wait for it too, as SetTargets supplies the opponents together with the
    // player.
    if (!_started) {
        _started = true;
        _start = _place->Player()->Position();
        MakeDots();
    }
    const engine::Vector3 finish = _place->Finish()->Position();
    const engine::Vector3 forward = _place->GlobalForward();
    const auto place = [&](engine::RectTransform* dot, const engine::Vector3& position) {
        const float t = Progress(position, _start, finish, forward);
        // Equal anchors with no offset put the dot at share t of the strip's height, whatever size
        // the strip has.
        dot->SetAnchorMin({0.5f, t});
        dot->SetAnchorMax({0.5f, t});
        dot->SetAnchoredPosition({0, 0});
    };
    for (std::size_t i = 0; i < _enemyDots.size() && i < _place->Enemies().size(); ++i) {
        engine::RectTransform* dot = _enemyDots[i].Get();
        const Rework::IRacerBody* enemy = _place->Enemies()[i].Get();
        if (dot != nullptr) {
            dot->GetGameObject().SetActive(enemy != nullptr);
            if (enemy != nullptr) {
                place(dot, enemy->Position());
            }
        }
    }
    if (_playerDot) {
        place(_playerDot.Get(), _place->Player()->Position());
    }
}
