#pragma once

#include <cmath>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class NavMesh;
namespace detail {
class NavigationSystem;
}

/// Moves its object over a navigation mesh towards a destination, sharing the mesh's crowd with the
/// other agents (local avoidance). While active and enabled it stands on the mesh of its scene (or,
/// when its scene has none, the first loaded one) if one is within reach of its position, and every
/// frame (navigation phase) it places its object, and so its body at the next physics step, and
/// turns it towards its velocity.
class NavMeshAgent : public Component {
public:
    ~NavMeshAgent() override;

    /// Top speed, metres per second. [Limit: >= 0]; negative values read as 0. Setters ignore
    /// values that are not finite, as do SetDestination and Warp (which then return false).
    float Speed() const { return _speed; }
    void SetSpeed(float speed);
    /// Metres per second squared. [Limit: > 0]
    float Acceleration() const { return _acceleration; }
    void SetAcceleration(float acceleration);
    /// Turn rate towards the velocity, degrees per second. [Limit: >= 0]
    float AngularSpeed() const { return _angularSpeed; }
    void SetAngularSpeed(float degreesPerSecond) {
        _angularSpeed = std::isfinite(degreesPerSecond) ? degreesPerSecond : _angularSpeed;
    }
    /// The agent stops when the path left is this short, metres. [Limit: >= 0]
    float StoppingDistance() const { return _stoppingDistance; }
    void SetStoppingDistance(float distance) { _stoppingDistance = distance; }
    /// Slow down before the stopping point so as to stop there rather than overshoot.
    bool AutoBraking() const { return _autoBraking; }
    void SetAutoBraking(bool braking) { _autoBraking = braking; }
    /// Metres; used for avoidance (the mesh is eroded by its own build radius). [Limit: > 0]
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    /// Metres. [Limit: > 0]
    float Height() const { return _height; }
    void SetHeight(float height);
    /// On: the object is kept upright (its up axis along the world's). Off: the agent only turns
    /// the object about its own up axis and leaves that axis alone.
    bool UpdateUpAxis() const { return _updateUpAxis; }
    void SetUpdateUpAxis(bool update) { _updateUpAxis = update; }
    /// Stopped: the agent brakes to a halt and keeps its path.
    bool IsStopped() const { return _isStopped; }
    void SetStopped(bool stopped);

    /// The last destination asked for (kept while off the mesh).
    Vector3 Destination() const { return _destination; }
    /// Stores `destination` and, when on the mesh, plans the path to the nearest surface point at
    /// once; false when off the mesh or no surface point lies near `destination`.
    bool SetDestination(Vector3 destination);
    /// Drops the path; the agent brakes to a halt.
    void ResetPath();
    /// Moves the agent (and its object) to `position` and re-attaches it to the surface there,
    /// dropping the path; false (off the mesh) when no surface lies within reach.
    bool Warp(Vector3 position);

    bool IsOnNavMesh() const { return _crowdIndex >= 0; }
    /// Crossing an off-mesh link: the agent hops from its start to its end in an arc.
    bool IsOnOffMeshLink() const { return _onLink; }
    /// A path is planned (it stays after arrival until reset, re-planned, warped or disabled).
    bool HasPath() const;
    /// A requested path has not been planned yet.
    bool PathPending() const;
    /// The path ends short of the destination (no surface route reaches it).
    bool PathPartial() const;
    /// Metres per second, world space; zero off the mesh.
    Vector3 Velocity() const;
    /// Metres along the path to its end; 0 without a path.
    float RemainingDistance() const;
    /// Corner points from the agent's position to the path's end, for drawing.
    std::vector<Vector3> PathCorners() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<NavMeshAgent>& t) {
        t.Field("_speed", &NavMeshAgent::_speed)
            .Field("_acceleration", &NavMeshAgent::_acceleration)
            .Field("_angularSpeed", &NavMeshAgent::_angularSpeed)
            .Field("_stoppingDistance", &NavMeshAgent::_stoppingDistance)
            .Field("_autoBraking", &NavMeshAgent::_autoBraking)
            .Field("_radius", &NavMeshAgent::_radius)
            .Field("_height", &NavMeshAgent::_height)
            .Field("_updateUpAxis", &NavMeshAgent::_updateUpAxis);
    }

private:
    friend class detail::NavigationSystem;

    /// Joins `mesh`'s crowd at the surface point nearest `position`; false when none is in reach.
    bool Attach(NavMesh& mesh, Vector3 position);
    void Detach();
    /// Pushes speed, size and braking to the crowd before its update.
    void ApplyParameters();
    /// After the crowd's update: arrival, object pose.
    void FollowCrowd(float deltaTime);
    /// The object's rotation turned towards `velocity` by at most the angular speed.
    Quaternion TurnTowards(Vector3 velocity, float deltaTime) const;
    float RemainingFromCorners(bool& exact) const;
    template <class Visit>
    void VisitPathCorners(Visit&& visit) const;
    /// The agent's position on the link it crosses, lifted onto the hop's arc.
    Vector3 HopAcrossLink(Vector3 position);

    float _speed = 3.5f;
    float _acceleration = 8.0f;
    float _angularSpeed = 120.0f;
    float _stoppingDistance = 0;
    bool _autoBraking = true;
    float _radius = 0.5f;
    float _height = 2.0f;
    bool _updateUpAxis = true;
    bool _isStopped = false;

    Vector3 _destination;
    NavMesh* _mesh = nullptr;
    int _crowdIndex = -1;
    /// Arrived with the path kept (the crowd's own target is reset to stop it).
    bool _arrived = false;
    Vector3 _pathEnd;
    Vector3 _lastPosition;
    Vector3 _linkVelocity;
    bool _onLink = false;
    Vector3 _linkFrom;
    Vector3 _linkTo;
};

}  // namespace engine
