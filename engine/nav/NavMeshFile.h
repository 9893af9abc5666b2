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

/// What is wrong with a Detour tile, or an empty string: every count, size, offset and index of
/// its header and sections against the data, the format version, finite bounds. Detour trusts its
/// tiles, so nothing reaches it without passing this.
std::string CheckNavTile(const std::vector<std::uint8_t>& data);

/// What is wrong with a tile's bounds against the box `low`..`high` of what it was built from (outside
/// it by more than `margin` metres on any axis), or an empty string.
std::string CheckNavTileBounds(const std::vector<std::uint8_t>& data, Vector3 low, Vector3 high,
                               float margin);

/// Why `contents` does not belong to a scene whose walkable geometry and links are these (baked
/// from another course, or a tile outside the scene), or an empty string.
std::string CheckBakedSource(const NavMeshFileContents& contents, const NavGeometry& geometry,
                             const std::vector<OffMeshLink>& links);

/// Rewrites the tile size and the checksum of a baked file's `bytes` to match what they hold, so
/// that a file changed by hand or by a fuzzer gets past the file's own checks to the tile check.
/// Bytes too short for the header are left alone.
void ResealNavMeshFile(std::vector<std::uint8_t>& bytes);

/// Reads a baked file; returns an empty string or what is wrong with it (missing, a folder, too
/// large, foreign, an older format, truncated, checksum mismatch), naming `path`.
std::string ReadNavMeshFile(const std::string& path, NavMeshFileContents& out);

}  // namespace engine
