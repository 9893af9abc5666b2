#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace engine {

/// Moves its object towards the follow target plus a world-space offset and turns it to the
/// look-at target, after every LateUpdate of the frame.
class FollowCamera : public Component {
public:
    Transform* Follow() const { return _follow.Get(); }
    void SetFollow(Transform* target) {
        _follow = target != nullptr ? Ref<Transform>(target, &target->GetGameObject()) : Ref<Transform>();
    }
    Transform* LookAt() const { return _lookAt.Get(); }
    void SetLookAt(Transform* target) {
        _lookAt = target != nullptr ? Ref<Transform>(target, &target->GetGameObject()) : Ref<Transform>();
    }
    /// Metres from the follow target, in world axes.
    Vector3 Offset() const { return _offset; }
    void SetOffset(Vector3 offset) { _offset = offset; }
    /// Seconds to close about two thirds of the distance; 0 snaps.
    float Damping() const { return _damping; }
    void SetDamping(float seconds) { _damping = seconds; }
    /// Metres the camera may trail its place behind a fast target (a thrown ragdoll), so the
    /// target stays in frame; 0 lets it trail any distance. [Limit: >= 0]
    float MaxLag() const { return _maxLag; }
    void SetMaxLag(float metres) { _maxLag = metres < 0 ? 0 : metres; }

    /// Shakes the camera by up to `amplitude` metres, fading out over `seconds` of real time (so a
    /// hit pause that stops game time still shows it); a shake over another keeps the stronger.
    void Shake(float amplitude, double seconds);
    /// The shake's offset in the last step (zero when none).
    Vector3 ShakeOffset() const { return _shakeOffset; }

    /// One follow step over `deltaTime` seconds (the engine calls it each frame).
    void Track(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<FollowCamera>& type);

private:
    Ref<Transform> _follow;
    Ref<Transform> _lookAt;
    Vector3 _offset{0, 5, -8};
    float _damping = 0.25f;
    float _maxLag = 0;
    float _shakeAmplitude = 0;
    double _shakeStart = 0;
    double _shakeSeconds = 0;
    Vector3 _shakeOffset;  // added to the followed place in the last step
};

}  // namespace engine
