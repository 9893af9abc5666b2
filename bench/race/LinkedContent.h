#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"

namespace racebench {

/// A scratch content folder in the temp directory that links every entry of the game's content
/// folder, so the game's prefabs, scenes and settings load as they are, and holds the files the
/// benchmarks generate under "bench/". Removed with the object.
class LinkedContent {
public:
    LinkedContent();
    ~LinkedContent();
    LinkedContent(const LinkedContent&) = delete;
    LinkedContent& operator=(const LinkedContent&) = delete;

    /// Writes `text` to `path`, relative to the folder; throws std::runtime_error when it cannot.
    void Write(const std::string& path, const std::string& text) const;
    /// Makes `folder` (relative, e.g. "scenes/levels") and the folders above it real folders of
    /// links, so that files written there stay in the scratch folder; the linked files are not
    /// touched.
    void OwnFolder(const std::string& folder) const;
    /// The absolute path of `path`, relative to the folder.
    std::filesystem::path PathOf(const std::string& path) const { return _dir / path; }
    /// A headless engine configuration over this folder.
    engine::EngineConfig Config() const;

private:
    std::filesystem::path _dir;
};

}  // namespace racebench
