#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/FollowCamera.h"

class RaceCountdown;
class StartGame;

/// The line-up shot of the pre-race screen: until the count begins the level's follow camera
/// stands farther back and higher (`_offset`, `_angles`), so the whole start grid shows above the
/// start button; when the count begins (or the race starts without one) it glides to the race
/// framing the scene gave the camera.
class PreRaceCamera : public engine::Component {
public:
    /// Whether the camera still holds (or glides away from) the line-up shot.
    bool Framing() const { return _phase != Phase::Race; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<PreRaceCamera>& type);

private:
    enum class Phase { Waiting, LineUp, Gliding, Race };

    void Glide();
    void Apply(float blend);

    engine::Ref<engine::FollowCamera> _camera;
    engine::Ref<RaceCountdown> _countdown;
    engine::Ref<StartGame> _startGame;
    /// The camera's offset from the player in the line-up shot, in world axes.
    engine::Vector3 _offset{0, 8, -14};
    /// The camera's Euler angles in the line-up shot, in degrees.
    engine::Vector3 _angles{30, 0, 0};
    /// Game seconds of the glide to the race framing. [Limit: >= 0]
    float _glideSeconds = 1.2f;

    Phase _phase = Phase::Waiting;
    engine::Vector3 _raceOffset;
    engine::Quaternion _raceRotation;
    float _glided = 0;
};
