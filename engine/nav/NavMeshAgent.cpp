/*
 * Binds one component to one slot in a Detour crowd and turns the crowd's results into the
 * object's pose. Attach takes the slot and Detach gives it back, and `_crowdIndex` is -1 whenever
 * there is none. ApplyParameters writes size and a braked top speed into the slot ahead of the
 * crowd's update, and FollowCrowd reads the new position afterwards, detects arrival and sets the
 * transform. SetDestination fills the slot's path corridor directly, so path queries can answer in
 * the same frame. Arrival resets the crowd's target, and from then on `_arrived` and `_pathEnd`
 * stand in for the finished path.
 */
#include "engine/nav/NavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/detail/NavigationSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// The hop over an off-mesh link rises a quarter of the link's length, within these bounds.
constexpr float HopHeightPerMetre = 0.25f;
// With a quarter of the length as height, this bound applies to links shorter than 1.2 m and the
// upper one to links longer than 6 m.
constexpr float MinHopHeight = 0.3f;
constexpr float MaxHopHeight = 1.5f;
constexpr int MaxPathPolys = 512;
/// Within this of the stopping point an agent counts as arrived, metres.
constexpr float ArrivalTolerance = 0.05f;
/// How far around a destination the nearest surface point is looked for, metres.
constexpr float DestinationReach[3] = {4.0f, 4.0f, 4.0f};

Vector3 ToVector(const float* v) {
    return {v[0], v[1], v[2]};
}

bool IsFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// These three states span a request from its issue to the crowd's search result. A failed, valid
// or absent target is not planning.
bool IsPlanning(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}
/// Plans the path of crowd agent `index` to `target` (on `targetRef`; moved to the path's end when
/// it falls short) at once. The crowd's own planning is spread over later updates; this fills its
/// corridor now, as the crowd does when its search completes.
bool PlanPath(NavMesh& mesh, int index, dtPolyRef targetRef, float* target) {
    // The agent must already stand on a polygon, because its corridor's first polygon is where the
    // search starts. Nothing in the agent changes until a path is found, so a failed plan leaves
    // its previous target running.
    dtCrowd& crowd = mesh.Crowd();
    dtNavMeshQuery& query = mesh.Query();
    dtCrowdAgent* agent = crowd.getEditableAgent(index);
    const dtPolyRef startRef = agent->corridor.getFirstPoly();
    dtPolyRef path[MaxPathPolys];
    int count = 0;
    query.findPath(startRef, targetRef, agent->npos, target, crowd.getFilter(0), path, &count, MaxPathPolys);
    if (count == 0) {
        return false;
    }
    // When the target cannot be reached, findPath still returns the way to the polygon closest to
    // it. The target is then pulled onto that last polygon, so the agent walks to a point it can
    // stand on.
    agent->partial = path[count - 1] != targetRef;
    if (agent->partial) {
        query.closestPointOnPoly(path[count - 1], target, target, nullptr);
    }
    // The reset sets the corridor's position and cuts it to the start polygon, and setCorridor
    // then adds target and path. The other way round, the reset would wipe the new path.
    agent->corridor.reset(startRef, agent->npos);
    agent->corridor.setCorridor(target, path, count);
    // Drops the cached walls near the agent, so that the crowd gathers them again for the new
    // path.
    agent->boundary.reset();
    agent->targetState = DT_CROWDAGENT_TARGET_VALID;
    // Names the polygon the path really ends on. The crowd replans a short corridor whose last
    // polygon differs from `targetRef`, which a partial path would otherwise trigger again and
    // again.
    agent->targetRef = path[count - 1];
    dtVcopy(agent->targetPos, target);
    agent->targetPathqRef = DT_PATHQ_INVALID;
    agent->targetReplan = false;
    agent->targetReplanTime = 0;
    return true;
}
}  // namespace

// The slot's `userData` points at this component, so the slot has to go first.
NavMeshAgent::~NavMeshAgent() {
    Detach();
}

void NavMeshAgent::Awake() {
    _lastPosition = GetTransform().Position();
}

void NavMeshAgent::OnEnable() {
    detail::NavigationSystem::Of(GetGameObject()).AddAgent(*this);
}

// The engine or its service may be absent here; leaving the crowd is then all that happens.
void NavMeshAgent::OnDisable() {
    Detach();
    if (Engine* engine = Engine::CurrentOrNull()) {
        if (auto* system = engine->FindService<detail::NavigationSystem>()) {
            system->RemoveAgent(*this);
        }
    }
}

void NavMeshAgent::SetSpeed(float speed) {
    if (!std::isfinite(speed)) {
        return;  // keeps the last usable value rather than poisoning the crowd
    }
    _speed = std::max(0.0f, speed);
    ApplyParameters();
}

// Stored as given, even when zero or negative. ApplyParameters raises the value handed to the
// crowd to at least 0.01, so after setting -3 the getter returns -3 while the crowd works with
// 0.01.
void NavMeshAgent::SetAcceleration(float acceleration) {
    if (!std::isfinite(acceleration)) {
        return;
    }
    _acceleration = acceleration;
    ApplyParameters();
}

// The getter returns the value as set, while the crowd gets it held between 0.01 and
// MaxAgentRadius: a radius of 3 counts as 2 for avoidance.
void NavMeshAgent::SetRadius(float radius) {
    if (!std::isfinite(radius)) {
        return;
    }
    _radius = radius;
    ApplyParameters();
}

void NavMeshAgent::SetHeight(float height) {
    if (!std::isfinite(height)) {
        return;
    }
    _height = height;
    ApplyParameters();
}

// Only the top speed pushed to the crowd drops to zero. The target stays, so clearing the flag
// resumes the same path.
void NavMeshAgent::SetStopped(bool stopped) {
    _isStopped = stopped;
    ApplyParameters();
}

// Detaches first, so a failed attach leaves the agent off every mesh, not on its former one.
bool NavMeshAgent::Attach(NavMesh& mesh, Vector3 position) {
    Detach();
    // Half extents of the search box: the default radius 0.5 and height 2 give 1 m sideways and 2
    // m up and down, a radius of 0.8 gives 1.6 m sideways.
    const float reach = std::max(2.0f * _radius, 1.0f);
    Vector3 onSurface;
    if (!mesh.SamplePosition(position, {reach, std::max(_height, 1.0f), reach}, onSurface)) {
        return false;
    }
    // Of the values set here, only `separationWeight`, `updateFlags` and `userData` last;
    // ApplyParameters rewrites the others once the slot is known. The zeroed `queryFilterType`
    // selects filter 0, the same one PlanPath and SetDestination search with.
    dtCrowdAgentParams params{};
    params.radius = std::min(_radius, NavMesh::MaxAgentRadius);
    params.height = _height;
    params.maxAcceleration = _acceleration;
    params.maxSpeed = _speed;
    params.collisionQueryRange = params.radius * mesh.GetCrowdSettings().neighbourRange;
    params.pathOptimizationRange = params.radius * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.userData = this;
    const int index = mesh.Crowd().addAgent(&onSurface.x, &params);
    if (index < 0) {
        Log::Warning(Describe() + ": the navigation crowd is full (" + std::to_string(NavMesh::MaxAgents) +
                     " agents); this agent stays off the mesh");
        return false;
    }
    _mesh = &mesh;
    _crowdIndex = index;
    _arrived = false;
    _lastPosition = onSurface;
    ApplyParameters();
    return true;
}

// Can be called repeatedly, since without a slot nothing is removed. The index must be forgotten
// here because the crowd may hand the freed slot to another agent.
void NavMeshAgent::Detach() {
    if (_mesh != nullptr && _crowdIndex >= 0) {
        _mesh->Crowd().removeAgent(_crowdIndex);
    }
    _mesh = nullptr;
    _crowdIndex = -1;
    _arrived = false;
    _linkVelocity = {};
}

void NavMeshAgent::ApplyParameters() {
    if (_crowdIndex < 0) {
        return;
    }
    dtCrowd& crowd = _mesh->Crowd();
    const dtCrowdAgent* agent = crowd.getAgent(_crowdIndex);
    // Starts from the slot's current values, so the flags, separation weight and `userData` given
    // in Attach survive the update.
    dtCrowdAgentParams params = agent->params;
    params.radius = std::min(std::max(_radius, 0.01f), NavMesh::MaxAgentRadius);
    params.height = std::max(_height, 0.01f);
    params.maxAcceleration = std::max(_acceleration, 0.01f);
    params.collisionQueryRange = params.radius * _mesh->GetCrowdSettings().neighbourRange;
    params.pathOptimizationRange = params.radius * 30.0f;
    float speed = _isStopped ? 0.0f : _speed;
    if (_autoBraking && agent->targetState == DT_CROWDAGENT_TARGET_VALID) {
        // Brake so that the velocity reaches zero at the stopping point: v = sqrt(2 a d).
        const float brakingDistance = speed * speed / (2.0f * params.maxAcceleration);
        bool exact = false;
        float left = RemainingFromCorners(exact) - _stoppingDistance;
        // If even the lower bound exceeds the braking distance, the true length does too and no
        // braking is due. The costlier straight-path query therefore runs only when the look-ahead
        // leaves doubt.
        if (!exact && left < brakingDistance) {
            left = RemainingDistance() - _stoppingDistance;  // the look-ahead is a lower bound
        }
        if (left < brakingDistance) {
            // With 0.25 m left at 8 m/s² the cap is sqrt(4) + 0.1 = 2.1 m/s. The extra 0.1 keeps
            // the agent creeping at the very end, so that it gets within the arrival tolerance.
            // The outer min keeps a stopped agent at zero.
            speed = std::min(speed, std::sqrt(2.0f * params.maxAcceleration * std::max(left, 0.0f)) + 0.1f);
        }
    }
    params.maxSpeed = speed;
    crowd.updateAgentParameters(_crowdIndex, &params);
}

bool NavMeshAgent::SetDestination(Vector3 destination) {
    if (!IsFinite(destination)) {
        return false;
    }
    _destination = destination;
    if (_crowdIndex < 0) {
        return false;
    }
    dtCrowd& crowd = _mesh->Crowd();
    dtNavMeshQuery& query = _mesh->Query();
    const dtQueryFilter* filter = crowd.getFilter(0);
    dtPolyRef targetRef = 0;
    float target[3];
    // The query also succeeds when the box holds no polygon and then leaves the reference 0, so
    // both are tested.
    if (dtStatusFailed(query.findNearestPoly(&destination.x, DestinationReach, filter, &targetRef, target)) ||
        targetRef == 0) {
        return false;
    }
    // Cleared only once a surface point is found: a destination with none nearby leaves the
    // current path and arrival as they were.
    _arrived = false;
    const dtCrowdAgent* agent = crowd.getAgent(_crowdIndex);
    // The corridor can be filled at once only for an agent walking on a known polygon. During a
    // link crossing, for instance, the request goes to the crowd, and `_pathEnd` is set on
    // arrival.
    if (agent->state != DT_CROWDAGENT_STATE_WALKING || agent->corridor.getFirstPoly() == 0) {
        return crowd.requestMoveTarget(_crowdIndex, targetRef, target);  // planned at the next update
    }
    if (!PlanPath(*_mesh, _crowdIndex, targetRef, target)) {
        return false;
    }
    _pathEnd = ToVector(target);
    ApplyParameters();
    return true;
}

// Clears the arrival flag too, or HasPath would go on reporting a path that has been dropped.
// `_destination` is kept.
void NavMeshAgent::ResetPath() {
    _arrived = false;
    if (_crowdIndex >= 0) {
        _mesh->Crowd().resetMoveTarget(_crowdIndex);
    }
}

bool NavMeshAgent::Warp(Vector3 position) {
    if (!IsFinite(position)) {
        return false;
    }
    // Detach clears `_mesh`, so it is remembered here to rejoin the same mesh. From here on the
    // object moves even when the result is false.
    NavMesh* mesh = _mesh;
    Detach();
    GetTransform().SetPosition(position);
    if (auto* body = GetComponent<Rigidbody>()) {
        body->SetPosition(position);
    }
    _lastPosition = position;
    if (mesh == nullptr) {
        // A disabled agent is moved but must not join a crowd.
        if (!IsActiveAndEnabled()) {
            return false;
        }
        mesh = detail::NavigationSystem::Of(GetGameObject()).MeshFor(GetGameObject());
    }
    if (mesh == nullptr || !Attach(*mesh, position)) {
        return false;
    }
    // Stand exactly on the surface point found.
    const Vector3 placed = ToVector(mesh->Crowd().getAgent(_crowdIndex)->npos);
    GetTransform().SetPosition(placed);
    _lastPosition = placed;
    return true;
}

// Arrival resets the crowd's target, so its state alone would say the path is gone; `_arrived`
// covers that time.
bool NavMeshAgent::HasPath() const {
    if (_crowdIndex < 0) {
        return false;
    }
    return _arrived || _mesh->Crowd().getAgent(_crowdIndex)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavMeshAgent::PathPending() const {
    return _crowdIndex >= 0 && IsPlanning(_mesh->Crowd().getAgent(_crowdIndex)->targetState);
}

// HasPath goes first because it rules out an index of -1. The crowd's target reset leaves
// `partial` alone, so the answer still holds after arrival.
bool NavMeshAgent::PathPartial() const {
    return HasPath() && _mesh->Crowd().getAgent(_crowdIndex)->partial;
}

// The crowd zeroes `vel` during a link crossing, so the velocity measured by FollowCrowd is
// returned then.
Vector3 NavMeshAgent::Velocity() const {
    if (_crowdIndex < 0) {
        return {};
    }
    const dtCrowdAgent* agent = _mesh->Crowd().getAgent(_crowdIndex);
    return agent->state == DT_CROWDAGENT_STATE_OFFMESH ? _linkVelocity : ToVector(agent->vel);
}

// Calls `visit` with each corner from the agent's position to the path's end, without
// allocating (the remaining distance is asked for every frame while an agent brakes).
template <class Visit>
void NavMeshAgent::VisitPathCorners(Visit&& visit) const {
    if (_crowdIndex < 0) {
        return;
    }
    const dtCrowdAgent* agent = _mesh->Crowd().getAgent(_crowdIndex);
    visit(ToVector(agent->npos));
    // An arrived agent yields its position and the path's end, so the distance left is the
    // straight gap between them. Without any path only the position is visited, which makes that
    // distance 0.
    if (agent->targetState != DT_CROWDAGENT_TARGET_VALID) {
        if (_arrived) {
            visit(_pathEnd);
        }
        return;
    }
    const dtPathCorridor& corridor = agent->corridor;
    float points[MaxPathPolys * 3];
    int count = 0;
    _mesh->Query().findStraightPath(agent->npos, corridor.getTarget(), corridor.getPath(),
                                    corridor.getPathCount(), points, nullptr, nullptr, &count, MaxPathPolys);
    // Point 0 is the agent's own position, already visited above.
    for (int i = 1; i < count; ++i) {
        visit(ToVector(&points[i * 3]));
    }
}

std::vector<Vector3> NavMeshAgent::PathCorners() const {
    std::vector<Vector3> corners;
    VisitPathCorners([&](Vector3 corner) { corners.push_back(corner); });
    return corners;
}

// Adds up the gaps between successive corners: (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7. The first
// corner has no predecessor and adds nothing.
float NavMeshAgent::RemainingDistance() const {
    float total = 0;
    bool first = true;
    Vector3 last;
    VisitPathCorners([&](Vector3 corner) {
        if (!first) {
            total += Vector3::Distance(last, corner);
        }
        first = false;
        last = corner;
    });
    return total;
}

// Needs an attached agent, as the index is not checked.
float NavMeshAgent::RemainingFromCorners(bool& exact) const {
    // The crowd's look-ahead corners: exact when they reach the path's end, else a lower bound.
    const dtCrowdAgent* agent = _mesh->Crowd().getAgent(_crowdIndex);
    float total = 0;
    Vector3 from = ToVector(agent->npos);
    exact = false;
    for (int i = 0; i < agent->ncorners; ++i) {
        const Vector3 corner = ToVector(&agent->cornerVerts[i * 3]);
        total += Vector3::Distance(from, corner);
        from = corner;
        // Overwritten at each corner, so the last one decides; only the path's end carries this
        // flag.
        exact = (agent->cornerFlags[i] & DT_STRAIGHTPATH_END) != 0;
    }
    // Closes the gap with a straight line, which no route can undercut. Without corners this is
    // the direct distance from agent to target.
    if (!exact) {
        const float straight = Vector3::Distance(from, ToVector(agent->targetPos));
        total += straight;
    }
    return total;
}

Vector3 NavMeshAgent::HopAcrossLink(Vector3 position) {
    if (!_onLink) {
        // The crowd moves the agent in a straight line between the link's ends; the arc is ours.
        _onLink = true;
        // Both ends are chosen once, on the first frame of the crossing, and kept until
        // FollowCrowd sees the agent off the link. The last position before the crossing lies near
        // the entry end, so the closest link end is taken as the start. These two values remain
        // when the mesh has no links.
        _linkFrom = _lastPosition;
        _linkTo = position;
        const std::vector<Vector3>& links = _mesh->LinkSegments();
        float nearest = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i + 1 < links.size(); i += 2) {
            for (int end = 0; end < 2; ++end) {  // a two-way link may be crossed either way
                const float distance = Vector3::Distance(links[i + end], _lastPosition);
                if (distance < nearest) {
                    nearest = distance;
                    _linkFrom = links[i + end];
                    _linkTo = links[i + 1 - end];
                }
            }
        }
    }
    const Vector3 span(_linkTo.x - _linkFrom.x, 0, _linkTo.z - _linkFrom.z);
    const float length = span.Magnitude();
    // A vertical link has no horizontal span to measure progress along, so it gets no arc and the
    // division by the squared length is avoided.
    if (length < 1e-3f) {
        return position;
    }
    const float s =
        std::clamp(Vector3::Dot(Vector3(position.x - _linkFrom.x, 0, position.z - _linkFrom.z), span) /
                       (length * length),
                   0.0f, 1.0f);
    const float height = std::clamp(length * HopHeightPerMetre, MinHopHeight, MaxHopHeight);
    // A parabola that is zero at both ends and peaks at `height` halfway. A 4 m link gives a
    // height of 1 m: the lift is 0.75 m at a quarter of the way and 1 m at the middle.
    position.y += 4 * height * s * (1 - s);
    return position;
}

void NavMeshAgent::FollowCrowd(float deltaTime) {
    const dtCrowdAgent* agent = _mesh->Crowd().getAgent(_crowdIndex);
    Vector3 position = ToVector(agent->npos);
    if (agent->state == DT_CROWDAGENT_STATE_OFFMESH) {
        position = HopAcrossLink(position);
        // A zero time step keeps the previous velocity. `_lastPosition` must still hold the
        // previous frame's position here, so it is updated further down.
        if (deltaTime > 0) {
            _linkVelocity = (position - _lastPosition) / deltaTime;
        }
    } else {
        _onLink = false;
    }
    if (agent->targetState == DT_CROWDAGENT_TARGET_VALID && agent->state == DT_CROWDAGENT_STATE_WALKING) {
        bool exact = false;
        const float left = RemainingFromCorners(exact);
        // A lower bound could look short while the path still winds round a corner, so only an
        // exact length counts. With a stopping distance of 0 the agent arrives within 0.05 m.
        if (exact && left <= _stoppingDistance + ArrivalTolerance) {
            // Copied before the reset, which clears the crowd's target position.
            _pathEnd = ToVector(agent->targetPos);
            _mesh->Crowd().resetMoveTarget(_crowdIndex);
            _arrived = true;
        }
    }
    _lastPosition = position;
    const Quaternion rotation = TurnTowards(Velocity(), deltaTime);
    // Through the transform, whatever body the object has: the physics world places the body there
    // before its next step. A deferred MovePosition would outlive a Disable or Warp by one step.
    GetTransform().SetPositionAndRotation(position, rotation);
}

Quaternion NavMeshAgent::TurnTowards(Vector3 velocity, float deltaTime) const {
    const Transform& transform = GetTransform();
    const Vector3 up = _updateUpAxis ? Vector3::Up() : transform.Up();
    Quaternion current = transform.Rotation();
    if (_updateUpAxis) {
        // Upright: keep only the heading about the world's up axis.
        const Vector3 forward = Vector3::ProjectOnPlane(transform.Forward(), Vector3::Up());
        // An object facing straight up or down has no heading, so its rotation is used unchanged.
        if (forward.SqrMagnitude() > 1e-8f) {
            current = Quaternion::LookRotation(forward, Vector3::Up());
        }
    }
    const Vector3 heading = Vector3::ProjectOnPlane(velocity, up);
    // Below 0.01 m/s across the up axis the direction is mostly noise, so the agent keeps its
    // heading.
    if (heading.SqrMagnitude() < 1e-4f) {
        return current;
    }
    // At the default 120 degrees per second, a frame of 0.02 s turns at most 2.4 degrees.
    return Quaternion::RotateTowards(current, Quaternion::LookRotation(heading, up),
                                     _angularSpeed * deltaTime);
}

}  // namespace engine
