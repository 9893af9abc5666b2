#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/nav/NavMeshBuildSettings.h"

namespace engine {

/// A baked navigation mesh on disk: the build settings, the fingerprint of what it was built from
/// and the Detour tile data, followed by a checksum of everything before it.
struct NavMeshFileContents {
    NavMeshBuildSettings settings;
    std::vector<std::uint8_t> data;
    /// `NavSourceFingerprint` of the geometry and links the mesh was built from.
    std::uint64_t source = 0;
};

class NavGeometry;

/// A fingerprint of a mesh's sources (every triangle and off-mesh link, bit for bit): a baked file
/// whose fingerprint differs from the scene's was built from another course.
std::uint64_t NavSourceFingerprint(const NavGeometry& geometry, const std::vector<OffMeshLink>& links);

/// The baked file that belongs beside a scene: "a/b.scene.json" -> "a/b.navmesh.bin".
std::string BakedNavMeshPath(const std::string& scenePath);

/// Writes `contents` to `path` (through a temporary file, so a crash leaves the old file); returns
/// an empty string or what went wrong.
std::string WriteNavMeshFile(const std::string& path, const NavMeshFileContents& contents);

/// Reads a baked file; returns an empty string or what is wrong with it (missing, a folder, too
/// large, foreign, an older format, truncated, checksum mismatch), naming `path`.
std::string ReadNavMeshFile(const std::string& path, NavMeshFileContents& out);

}  // namespace engine
