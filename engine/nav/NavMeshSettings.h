#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/LayerMask.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/nav/NavMeshBuildSettings.h"

namespace engine {

class NavMesh;

/// Names how a scene's navigation mesh is made: which layers' static colliders are walkable, the
/// agent size and the voxel grid, and the off-mesh links. One per scene. When it wakes it loads the
/// baked file beside the scene if that is current (not older than the scene file, same settings),
/// else builds the mesh from the scene's static, solid colliders on the walkable layers.
class NavMeshSettings : public Component {
public:
    ~NavMeshSettings() override;

    NavMeshBuildSettings BuildSettings() const;
    void SetBuildSettings(const NavMeshBuildSettings& settings);
    LayerMask WalkableLayers() const { return _walkableLayers; }
    void SetWalkableLayers(LayerMask layers) { _walkableLayers = layers; }
    const std::vector<OffMeshLink>& OffMeshLinks() const { return _offMeshLinks; }
    void SetOffMeshLinks(std::vector<OffMeshLink> links) { _offMeshLinks = std::move(links); }

    /// Builds the mesh from the scene's colliders now (ignoring any baked file) and hands it to the
    /// agents; on failure the old mesh stays, `Error()` says why and false comes back.
    bool Rebuild();
    /// The current mesh; null before a successful build or load. Valid until the next rebuild.
    NavMesh* Mesh() const;
    /// Why the last build or load failed; empty after a success.
    const std::string& Error() const { return _error; }
    /// Whether the current mesh came from the baked file.
    bool FromBakedFile() const { return _fromBakedFile; }
    /// Seconds the last build (or load) took.
    double BuildSeconds() const { return _buildSeconds; }
    /// `NavSourceFingerprint` of what the current mesh was built from (what a baked file must carry).
    std::uint64_t SourceFingerprint() const { return _sourceFingerprint; }

    void Awake() override;
    void OnDestroy() override;

    /// For checking content without loading it: why the baked file at `bakedPath` would not be used
    /// for the scene made of `roots` (unreadable, a tile Detour must not read, other settings,
    /// another course), or "" when it fits or the scene has no NavMeshSettings.
    static std::string CheckBakedFile(const std::vector<std::unique_ptr<GameObject>>& roots,
                                      const std::string& bakedPath);

    static void Reflect(TypeBuilder<NavMeshSettings>& t) {
        t.Field("_walkableLayers", &NavMeshSettings::_walkableLayers)
            .Field("_agentRadius", &NavMeshSettings::_agentRadius)
            .Field("_agentHeight", &NavMeshSettings::_agentHeight)
            .Field("_maxClimb", &NavMeshSettings::_maxClimb)
            .Field("_maxSlope", &NavMeshSettings::_maxSlope)
            .Field("_cellSize", &NavMeshSettings::_cellSize)
            .Field("_cellHeight", &NavMeshSettings::_cellHeight)
            .Field("_offMeshLinks", &NavMeshSettings::_offMeshLinks)
            .Field("_useBakedFile", &NavMeshSettings::_useBakedFile)
            .Check([](const NavMeshSettings& s) { return s.BuildSettings().Validate(); });
    }

private:
    /// Loads the baked file when it is current; false when there is none or it does not fit.
    bool TryLoadBaked();
    std::string BakedFilePath() const;

    LayerMask _walkableLayers = LayerMask::Everything();
    float _agentRadius = 0.5f;
    float _agentHeight = 2.0f;
    float _maxClimb = 0.4f;
    float _maxSlope = 45.0f;
    float _cellSize = 0.2f;
    float _cellHeight = 0.1f;
    std::vector<OffMeshLink> _offMeshLinks;
    /// Off: always build from the colliders.
    bool _useBakedFile = true;

    std::string _error;
    bool _fromBakedFile = false;
    double _buildSeconds = 0;
    std::uint64_t _sourceFingerprint = 0;
};

}  // namespace engine
