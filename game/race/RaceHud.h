#pragma once

#include <string>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/race/RunnerPlace.h"

/// Keeps its UI rect (on a screen-space canvas) over a world point above `_target`, so the player
/// always knows which runner is theirs; hidden while the point is behind the camera and once the
/// race is over.
class PlayerMarker : public engine::Component {
public:
    void SetTarget(engine::Transform& target) {
        _target = engine::Ref<engine::Transform>(&target, &target.GetGameObject());
    }
    float Height() const { return _height; }
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<PlayerMarker>& type) {
        type.Field("_target", &PlayerMarker::_target)
            .Field("_height", &PlayerMarker::_height)
            .Field("_place", &PlayerMarker::_place);
    }

private:
    engine::Ref<engine::Transform> _target;
    /// Optional: once its race is over the marker leaves the end screens alone.
    engine::Ref<RunnerPlace> _place;
    /// Metres above the target's origin.
    float _height = 2.4f;
};

/// "+N" under the place label when the player gains N places: it shows at once, rises
/// `Rise` reference pixels and fades out over `Seconds` of game time (it stands still while
/// the game is paused), then hides. Sits on its own Text; listens to `_place`.
class OvertakePop : public engine::Component {
public:
    static constexpr double Seconds = 0.9;
    static constexpr float Rise = 70;

    void Start() override;
    void OnDestroy() override;
    void Update() override;
    /// Shows "+`places`" from the start of its rise.
    void Show(int places);

    static void Reflect(engine::TypeBuilder<OvertakePop>& type) {
        type.Field("_place", &OvertakePop::_place);
    }

private:
    engine::Ref<RunnerPlace> _place;
    engine::Vector2 _home;
    double _shownAt = -1;  // game seconds; negative: hidden
    bool _subscribed = false;
};

/// The first race's hint: a finger (`_finger`) dragging the stick's knob to and fro inside the
/// stick's ring, where the stick comes up under a finger, until the player first touches the
/// screen; after that it never shows again (remembered in the prefs).
class FirstRunHint : public engine::Component {
public:
    static constexpr const char* SeenPref = "hint_stick_seen";
    /// Reference pixels the finger travels to each side: within the stick's 380-pixel ring.
    static constexpr float Reach = 150;

    void OnEnable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<FirstRunHint>& type) {
        type.Field("_finger", &FirstRunHint::_finger);
    }

private:
    engine::Ref<engine::RectTransform> _finger;
};

/// A finger tapping twice and resting, in real time: the jump hint's double tap, shown where a
/// tap counts (anywhere; under the hint's words). It presses its own rect's scale down twice in
/// each `Cycle` seconds.
class DoubleTapHint : public engine::Component {
public:
    static constexpr double Cycle = 1.2;
    void Update() override;
};

/// A hint line that names the desktop controls in place of the touch ones: on a device without a
/// touch screen it replaces the Text beside it with `_keysText` when it starts.
class ControlsHint : public engine::Component {
public:
    void Start() override;

    static void Reflect(engine::TypeBuilder<ControlsHint>& type) {
        type.Field("_keysText", &ControlsHint::_keysText);
    }

private:
    std::string _keysText;
};

/// A bar along the course from start to finish with one dot per racer: the player's dot is
/// bigger and drawn last. Reads the racers and the finish from `_place`; progress is the share of
/// the start-to-finish distance (along the course direction) covered, 0 at the start. It hides
/// once the race is over.
class ProgressStrip : public engine::Component {
public:
    void Start() override;
    void LateUpdate() override;
    /// The share of the way from `start` to `finish` along `forward` that `position` has covered,
    /// clamped to [0, 1]; 0 when start and finish coincide along `forward`.
    static float Progress(const engine::Vector3& position, const engine::Vector3& start,
                          const engine::Vector3& finish, const engine::Vector3& forward);

    static void Reflect(engine::TypeBuilder<ProgressStrip>& type) {
        type.Field("_place", &ProgressStrip::_place)
            .Field("_dot", &ProgressStrip::_dot)
            .Field("_playerDot", &ProgressStrip::_playerDot);
    }

private:
    void MakeDots();

    engine::Ref<RunnerPlace> _place;
    /// The opponents' dot and the player's; the strip places copies of the opponents' dot.
    engine::Ref<engine::RectTransform> _dot;
    engine::Ref<engine::RectTransform> _playerDot;
    std::vector<engine::Ref<engine::RectTransform>> _enemyDots;
    engine::Vector3 _start;
    bool _started = false;
};
