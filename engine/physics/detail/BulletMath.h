/*
 * Copies vectors, quaternions and poses between engine and Bullet types component by component,
 * keeping the x, y, z, w order; rotations are normalized when a pose is built and when one is read
 * back.
 */
#pragma once
// Conversions between the engine's math types and Bullet's. Internal to engine/physics.
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine::detail {

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
// Copies the quaternion as it is; the pose overload normalizes before calling this.
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform ToBt(Vector3 position, Quaternion rotation) {
    return btTransform(ToBt(rotation.Normalized()), ToBt(position));
}
inline Vector3 FromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
                      static_cast<float>(q.w()))
        .Normalized();
}

}  // namespace engine::detail
