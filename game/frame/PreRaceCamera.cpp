/*
 * Moves a follow camera from the line-up framing to the race framing through one-way phases. Start
 * records the race framing and puts the camera in the line-up shot, Glide starts the timer when
 * either the countdown or the start gate fires, and Update blends until the time is up. Glide acts
 * only in LineUp, so the later of the two events changes nothing.
 */
#include "game/frame/PreRaceCamera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/frame/RaceCountdown.h"
#include "game/frame/StartGame.h"

void PreRaceCamera::OnEnable() {
    if (RaceCountdown* countdown = _countdown.Get()) {
        countdown->Began.Add(this, &PreRaceCamera::Glide);
    }
    if (StartGame* gate = _startGame.Get()) {
        gate->Started.Add(this, &PreRaceCamera::Glide);
    }
}

void PreRaceCamera::OnDisable() {
    if (RaceCountdown* countdown = _countdown.Get()) {
        countdown->Began.Remove(this, &PreRaceCamera::Glide);
    }
    if (StartGame* gate = _startGame.Get()) {
        gate->Started.Remove(this, &PreRaceCamera::Glide);
    }
}

void PreRaceCamera::Start() {
    engine::FollowCamera* camera = _camera.Get();
    if (camera == nullptr || _phase != Phase::Waiting) {
        return;
    }
    // Both race values must be read before Apply(0) overwrites them on the camera; they are the
    // end point of the glide.
    _raceOffset = camera->Offset();
    _raceRotation = camera->GetTransform().Rotation();
    _phase = Phase::LineUp;
    Apply(0);
    if (const engine::Transform* follow = camera->Follow()) {
        camera->GetTransform().SetPosition(follow->Position() +
                                           _offset);  // no glide in from the scene's spot
    }
}

void PreRaceCamera::Glide() {
    if (_phase == Phase::LineUp) {
        _phase = Phase::Gliding;
        _glided = 0;
    }
}

void PreRaceCamera::Update() {
    if (_phase != Phase::Gliding) {
        return;
    }
    _glided += engine::Time::DeltaTime();
    // A glide time of zero or less gives t = 1 at once, which also avoids the division.
    const float t = _glideSeconds > 0 ? std::min(_glided / _glideSeconds, 1.0f) : 1.0f;
    // Eases in and out. With a 1.2 second glide, 0.3 seconds in gives t = 0.25 and a blend of
    // 0.0625 * 2.5, about 0.16.
    Apply(t * t * (3 - 2 * t));
    if (t >= 1) {
        _phase = Phase::Race;
    }
}

void PreRaceCamera::Apply(float blend) {
    engine::FollowCamera* camera = _camera.Get();
    if (camera == nullptr) {
        return;
    }
    camera->SetOffset(engine::Vector3::Lerp(_offset, _raceOffset, blend));
    camera->GetTransform().SetRotation(
        engine::Quaternion::Slerp(engine::Quaternion::Euler(_angles), _raceRotation, blend));
}

void PreRaceCamera::Reflect(engine::TypeBuilder<PreRaceCamera>& type) {
    type.Field("_camera", &PreRaceCamera::_camera)
        .Field("_countdown", &PreRaceCamera::_countdown)
        .Field("_startGame", &PreRaceCamera::_startGame)
        .Field("_offset", &PreRaceCamera::_offset)
        .Field("_angles", &PreRaceCamera::_angles)
        .Field("_glideSeconds", &PreRaceCamera::_glideSeconds);
}
