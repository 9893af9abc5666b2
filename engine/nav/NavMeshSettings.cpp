/*
 * Gives a scene its navigation mesh, from the baked file when that fits and from the static
 * colliders otherwise. Awake tries TryLoadBaked first and falls back to Rebuild; both collect the
 * scene's geometry, fingerprint it together with the links, create a NavMesh and hand it to the
 * NavigationSystem, which Mesh() later asks for it. The error, origin and fingerprint fields are
 * updated together just before that hand-over, so they describe the mesh in use. CheckBakedFile
 * runs comparable checks on loose root objects without creating a mesh.
 */
#include "engine/nav/NavMeshSettings.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshFile.h"
#include "engine/nav/detail/NavigationSystem.h"
#include "engine/nav/detail/SceneGeometry.h"

namespace engine {

namespace {
// Exact comparison works because the file stores the floats bit for bit. A NaN equals nothing, so
// settings holding one never match.
bool SameSettings(const NavMeshBuildSettings& a, const NavMeshBuildSettings& b) {
    return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight && a.maxClimb == b.maxClimb &&
           a.maxSlope == b.maxSlope && a.cellSize == b.cellSize && a.cellHeight == b.cellHeight;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

NavMeshSettings::~NavMeshSettings() = default;

NavMeshBuildSettings NavMeshSettings::BuildSettings() const {
    // Filled by position: the order must follow the member order of NavMeshBuildSettings, and as
    // all six are floats a swap would still compile.
    return {_agentRadius, _agentHeight, _maxClimb, _maxSlope, _cellSize, _cellHeight};
}

void NavMeshSettings::SetBuildSettings(const NavMeshBuildSettings& s) {
    _agentRadius = s.agentRadius;
    _agentHeight = s.agentHeight;
    _maxClimb = s.maxClimb;
    _maxSlope = s.maxSlope;
    _cellSize = s.cellSize;
    _cellHeight = s.cellHeight;
}

NavMesh* NavMeshSettings::Mesh() const {
    return detail::NavigationSystem::Of(GetGameObject()).MeshOf(*this);
}

void NavMeshSettings::Awake() {
    if (_useBakedFile && TryLoadBaked()) {
        return;
    }
    Rebuild();
}

// Both lookups may come back null, in which case there is nothing to remove the mesh from.
void NavMeshSettings::OnDestroy() {
    if (Engine* engine = Engine::CurrentOrNull()) {
        if (auto* system = engine->FindService<detail::NavigationSystem>()) {
            system->RemoveMesh(*this);
        }
    }
}

// On failure the origin and fingerprint fields stay untouched, because the earlier mesh stays in
// use and they still describe it.
bool NavMeshSettings::Rebuild() {
    const auto start = std::chrono::steady_clock::now();
    const Scene* scene = GetGameObject().GetScene();
    if (scene == nullptr) {
        _error = "not in a scene";
        return false;
    }
    const NavGeometry geometry = detail::CollectStaticGeometry(*scene, _walkableLayers);
    // Taken from the very geometry and links passed to the builder, so it matches what a bake of
    // the same scene would carry.
    const std::uint64_t fingerprint = NavSourceFingerprint(geometry, _offMeshLinks);
    NavMeshBuildResult built = BuildNavMeshData(geometry, _offMeshLinks, BuildSettings());
    std::unique_ptr<NavMesh> mesh;
    if (built.Ok()) {
        mesh = NavMesh::Create(std::move(built.data), BuildSettings(), built.error);
    }
    _buildSeconds = SecondsSince(start);
    // Null covers both a failed build and a failed Create, as both report through `built.error`.
    if (mesh == nullptr) {
        _error = built.error;
        Log::Error(Describe() + ": cannot build the navigation mesh: " + _error);
        return false;
    }
    _error.clear();
    _fromBakedFile = false;
    _sourceFingerprint = fingerprint;
    detail::NavigationSystem::Of(GetGameObject()).SetMesh(*this, std::move(mesh));
    return true;
}

// The component must be in a scene, as the pointer is used unchecked; TryLoadBaked tests it first.
// Content directory "c" and scene "a/b.scene.json" give "c/a/b.navmesh.bin".
std::string NavMeshSettings::BakedFilePath() const {
    const Scene* scene = GetGameObject().GetScene();
    const std::string& contentDir = scene->GetEngine().Config().contentDir;
    if (scene->Path().empty() || contentDir.empty()) {
        return {};
    }
    return (std::filesystem::path(contentDir) / BakedNavMeshPath(scene->Path())).string();
}

std::string NavMeshSettings::CheckBakedFile(const std::vector<std::unique_ptr<GameObject>>& roots,
                                            const std::string& bakedPath) {
    const NavMeshSettings* settings = nullptr;
    for (const auto& root : roots) {
        // The first settings component found, in root order, is the one that counts.
        if (settings == nullptr && root != nullptr) {
            settings = root->GetComponentInChildren<NavMeshSettings>(true);
        }
    }
    if (settings == nullptr) {
        return {};
    }
    NavMeshFileContents contents;
    std::string error = ReadNavMeshFile(bakedPath, contents);
    if (error.empty()) {
        // Comes before the bounds comparison in CheckBakedSource, which a NaN bound would slip
        // through because comparisons with NaN are false.
        error = CheckNavTile(contents.data);
    }
    if (error.empty() && !SameSettings(contents.settings, settings->BuildSettings())) {
        error = "baked with other settings than the scene's NavMeshSettings";
    }
    if (error.empty()) {
        error = CheckBakedSource(contents, detail::CollectStaticGeometry(roots, settings->_walkableLayers),
                                 settings->_offMeshLinks);
    }
    // Errors from ReadNavMeshFile already begin with the path; the others get it here, so it is
    // named once.
    return error.empty() || error.starts_with(bakedPath) ? error : bakedPath + ": " + error;
}

// Stays silent when there is no file and warns when there is one it cannot use. Failures leave
// `_error` alone, since Awake goes on to Rebuild, which sets or clears it.
bool NavMeshSettings::TryLoadBaked() {
    const Scene* scene = GetGameObject().GetScene();
    const std::string baked = scene != nullptr ? BakedFilePath() : std::string();
    std::error_code ec;
    // The error_code overload does not throw on a file system error; the file then counts as
    // absent.
    if (baked.empty() || !std::filesystem::exists(baked, ec)) {
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    NavMeshFileContents contents;
    std::string error = ReadNavMeshFile(baked, contents);
    if (error.empty() && !SameSettings(contents.settings, BuildSettings())) {
        error = baked + ": baked with other settings";
    }
    // What the scene holds now, not the files' dates (a checkout sets those in any order): a
    // course changed after baking, in the scene or in a prefab it uses, is built afresh.
    const NavGeometry geometry = detail::CollectStaticGeometry(*scene, _walkableLayers);
    const std::uint64_t fingerprint = NavSourceFingerprint(geometry, _offMeshLinks);
    // Runs only if reading and settings were fine; otherwise `error` is kept for the second
    // warning below.
    if (std::string foreign = error.empty() ? CheckBakedSource(contents, geometry, _offMeshLinks) : "";
        !foreign.empty()) {
        Log::Warning(Describe() + ": " + baked + " does not fit this scene (" + foreign +
                     "); building the mesh (run navmesh-baker again)");
        return false;
    }
    std::unique_ptr<NavMesh> mesh;
    if (error.empty()) {
        mesh = NavMesh::Create(std::move(contents.data), contents.settings, error);
    }
    if (mesh == nullptr) {
        Log::Warning(Describe() + ": ignoring the baked navigation mesh: " + error);
        return false;
    }
    _buildSeconds = SecondsSince(start);
    _error.clear();
    _fromBakedFile = true;
    _sourceFingerprint = fingerprint;
    detail::NavigationSystem::Of(GetGameObject()).SetMesh(*this, std::move(mesh));
    return true;
}

}  // namespace engine
