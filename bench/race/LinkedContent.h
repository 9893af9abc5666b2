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
    /// A headless engine configuration over this folder.
    engine::EngineConfig Config() const;

private:
    std::filesystem::path _dir;
};

}  // namespace racebench
