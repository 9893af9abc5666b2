#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// The largest file the game reads as content (scenes, prefabs, assets, clips, fonts, images,
/// navigation meshes): far above what the shipped content needs, low enough that a damaged or
/// hostile file cannot take the memory a parse of it would need.
inline constexpr std::uintmax_t MaxContentFileBytes = 16u * 1024u * 1024u;

/// Reads the whole regular file at `path` into `bytes`. False, with `error` naming `shownName`,
/// when it is missing, a folder or another non-file, unreadable, or larger than `maxBytes`.
bool ReadWholeFile(const std::string& path, const std::string& shownName, std::string& bytes,
                   std::string& error, std::uintmax_t maxBytes = MaxContentFileBytes);

}  // namespace engine
