/*
 * Runs the count from the start press to the race start. Begin closes the pre-race UI through the
 * start gate and makes the first Update call itself; after that, each Update turns the elapsed
 * game time into a step number, and a change of step swaps the label text. The last step opens the
 * gate through Go. The phase only moves forward, from Waiting to Counting to Went, and the
 * component disables itself once the GO text has had its time.
 */
#include "game/frame/RaceCountdown.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/frame/StartGame.h"
#include "game/sound/GameSounds.h"

namespace {
/// Seconds over which a new number shrinks from PopScale to its size.
constexpr double PopSeconds = 0.25;
constexpr float PopScale = 1.6f;
constexpr double MinStepSeconds = 0.05;
}  // namespace

void RaceCountdown::Begin() {
    if (_phase != Phase::Waiting) {
        return;
    }
    StartGame* gate = _startGame.Get();
    // Returning before the phase changes leaves the count in Waiting, so a later press can try
    // again.
    if (gate == nullptr) {
        engine::Log::Error(Describe() + ": no start gate to count down to");
        return;
    }
    gate->ClosePreRaceUI();
    _phase = Phase::Counting;
    _elapsed = 0;
    // -1 differs from every real step, so the Update below shows the first number; it also keeps
    // that call from adding the frame's delta, so the count starts at 0.
    _shownStep = -1;
    Update();  // the first number shows on the frame of the press
    Began.Raise();
}

void RaceCountdown::Update() {
    if (_phase == Phase::Waiting) {
        return;
    }
    if (engine::Text* label = _label.Get()) {
        // Paused (time scale 0), the count holds and stays off the pause overlay.
        label->SetEnabled(engine::Time::TimeScale() > 0);
    }
    if (_shownStep >= 0) {
        _elapsed += engine::Time::DeltaTime();  // stands still at time scale 0
    }
    const int count = std::max(_count, 1);
    // The lower bound keeps the division below away from zero when _stepSeconds is 0 or negative.
    const double stepSeconds = std::max(static_cast<double>(_stepSeconds), MinStepSeconds);
    // With a count of 3 and one-second steps, 0.4 s gives step 0 (shows 3), 2.1 s step 2 (shows 1)
    // and 3.0 s step 3, which is GO. The cap holds the step there, so Go runs once; a long frame
    // may skip numbers but still reaches GO.
    const int step = std::min(static_cast<int>(std::floor(_elapsed / stepSeconds)), count);
    if (step != _shownStep) {
        _shownStep = step;
        _shownAt = _elapsed;
        if (step < count) {
            Show(std::to_string(count - step));
            Rework::GameSounds::Play(Rework::SoundCue::Countdown);
        } else {
            Show(GoText);
            Go();
        }
    }
    if (_phase == Phase::Went && _elapsed >= _shownAt + _goSeconds) {
        if (engine::Text* label = _label.Get()) {
            label->GetGameObject().SetActive(false);
        }
        SetEnabled(false);
        return;
    }
    Pop();
}

void RaceCountdown::Go() {
    // The phase changes first, so handlers of the gate's Started event already see Went() as true.
    _phase = Phase::Went;
    if (StartGame* gate = _startGame.Get()) {
        gate->StartLevel();  // plays the go sound
    }
}

void RaceCountdown::Show(const std::string& text) {
    if (engine::Text* label = _label.Get()) {
        label->SetText(text);
        label->GetGameObject().SetActive(true);
    }
}

void RaceCountdown::Pop() {
    engine::Text* label = _label.Get();
    if (label == nullptr) {
        return;
    }
    const double t = std::clamp((_elapsed - _shownAt) / PopSeconds, 0.0, 1.0);
    // Quadratic ease-out: the scale is 1.6 at t = 0, 1.15 at t = 0.5 and 1 from t = 1 on.
    const auto scale = static_cast<float>(1 + (PopScale - 1) * (1 - t) * (1 - t));
    label->GetTransform().SetLocalScale({scale, scale, 1});
}

std::string RaceCountdown::Shown() const {
    const engine::Text* label = _label.Get();
    return label != nullptr && label->GetGameObject().ActiveInHierarchy() ? label->GetText() : std::string();
}

void RaceCountdown::Reflect(engine::TypeBuilder<RaceCountdown>& type) {
    type.Field("_startGame", &RaceCountdown::_startGame)
        .Field("_label", &RaceCountdown::_label)
        .Field("_count", &RaceCountdown::_count)
        .Field("_stepSeconds", &RaceCountdown::_stepSeconds)
        .Field("_goSeconds", &RaceCountdown::_goSeconds)
        .Method("Begin", &RaceCountdown::Begin);
}
