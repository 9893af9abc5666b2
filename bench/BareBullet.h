#pragma once

// Conversions and joint frames for the bare Bullet worlds the benchmarks compare the engine with.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace bench {

/// A plain Bullet dynamics world with the default collision set-up, the engine's baseline.
struct BulletWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

inline btVector3 ToBt(engine::Vector3 v) {
    return {v.x, v.y, v.z};
}

inline btQuaternion ToBt(engine::Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}

/// A joint frame as the engine builds it: x along `axis`, y along the secondary axis (Up, as the
/// racer prefabs leave it) made perpendicular.
inline engine::Quaternion FrameRotation(engine::Vector3 axis) {
    using engine::Vector3;
    const Vector3 x = axis.Normalized();
    Vector3 y = Vector3::ProjectOnPlane(Vector3::Up(), x).Normalized();
    if (y == Vector3::Zero()) {
        y = Vector3::ProjectOnPlane(Vector3::Forward(), x).Normalized();
    }
    return engine::Quaternion::LookRotation(Vector3::Cross(x, y), y);
}

/// The engine's and the bare world's mean time per sample (µs) and their ratio, as counters.
inline void ReportEngineVsBare(benchmark::State& state, double engineSeconds, double bareSeconds,
                               int samples) {
    state.counters["engine_us"] = engineSeconds / samples * 1e6;
    state.counters["bare_us"] = bareSeconds / samples * 1e6;
    state.counters["ratio"] = engineSeconds / bareSeconds;
}

}  // namespace bench
